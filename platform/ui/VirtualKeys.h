#pragma once

#include <cstdint>

class QKeyEvent;

// The virtual-key codes the key handlers take, from the keyboard and from callers alike.
namespace platform::ui {

constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their own codes; the keypad's digits have codes of their own.
constexpr uint32_t VK_NUMPAD0 = 0x60;
constexpr uint32_t VK_NUMPAD9 = 0x69;
constexpr uint32_t VK_MULTIPLY = 0x6A;
constexpr uint32_t VK_ADD = 0x6B;
constexpr uint32_t VK_SUBTRACT = 0x6D;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F12 = 0x7B;
constexpr uint32_t VK_LSHIFT = 0xA0;
constexpr uint32_t VK_RSHIFT = 0xA1;
// The main keyboard's plus (with =) and minus keys, which VirtualKeyFromEvent leaves at 0.
constexpr uint32_t VK_OEM_PLUS = 0xBB;
constexpr uint32_t VK_OEM_MINUS = 0xBD;
// The key left of 1 (` and ~ on a US keyboard).
constexpr uint32_t VK_OEM_3 = 0xC0;

// The code of the pressed key; 0 for a key without one. Shift+Tab is VK_TAB too. The keypad's
// digits are VK_NUMPAD0 to VK_NUMPAD9, its *, + and - VK_MULTIPLY, VK_ADD and VK_SUBTRACT; the
// same characters elsewhere have no code.
uint32_t VirtualKeyFromEvent(const QKeyEvent& event);

} // namespace platform::ui
