#pragma once

// Parts that pull in large libraries (the web engine, the sound output) live in shared modules
// of their own beside the program, loaded at their first use, so that a start and a program
// that never uses them do not load those libraries. A module links Qt alone, sees the program
// through one header of Qt types, and hands out one interface from one exported C function;
// the interface says its version, which must match the header the program was built with.

#include <QtGlobal>

namespace modules {

// The entry function of the module file in the program's own folder, or null with the reason
// in the log; what names the module in the log.
QFunctionPointer ResolveEntry(const char* file, const char* entry, const char* what);
void ReportMismatch(const char* file, const char* what);

// The module's interface, or null, with the reason in the log, when the module is missing or
// its interface is of another version. The module stays loaded to the end of the process.
template <class Interface>
Interface* Load(const char* file, const char* entry, int version, const char* what) {
    auto make = reinterpret_cast<Interface* (*)()>(ResolveEntry(file, entry, what));
    if (!make)
        return nullptr;
    Interface* api = make();
    if (!api || api->Version() != version) {
        ReportMismatch(file, what);
        return nullptr;
    }
    return api;
}

} // namespace modules
