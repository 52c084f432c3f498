#pragma once

#include <vector>

class IAdvisorHost;
class I_DB_TreeItem;

// The database window's start of the advisor for the selected machines: the offer to go on
// with an interrupted run, the reference-date choice and the advisor dialog; machines whose
// limits are missing go to the properties afterwards.
void StartAdvisor(IAdvisorHost& host, std::vector<I_DB_TreeItem*> machines);
