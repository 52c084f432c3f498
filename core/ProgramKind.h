#pragma once

// Which program the process is. Some behaviour differs in the collector (unit messages are
// written only there); the collector sets the flag once at its start, before any online unit
// exists. Every other program keeps the default, the main program.
void SetRunningInCollector(bool collector);
bool IsRunningInCollector();
