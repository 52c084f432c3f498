/*
 * Keeps the program's hook in a function-local static, created with both slots empty on first use.
 */
#include "graphs/painters/FamilyMarksHook.h"

FamilyMarksHook& GetFamilyMarksHook() {
    static FamilyMarksHook hook;
    return hook;
}
