/*
 * Expands the machine page list into the code that fills its section.
 */
#include "core/texts/StrTreeMachine.h"

strTreeMachine g_strTreeMachine;

strTreeMachine::strTreeMachine() : CStrSection(QStringLiteral("TreeMachine")) {
    AddTexts();
}

void strTreeMachine::AddTexts() {
    STR_TREE_MACHINE_TEXTS(ORVEX_STR_ADD)
}
