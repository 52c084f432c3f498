#pragma once

#include "core/StrSection.h"

// "Instr": the texts of the portable instrument windows, in the order of the language file.
// clang-format off
#define STRINSTR_TEXTS(X)                                                                                    \
    X(Name, "Name")                                                                                          \
    X(Type, "Type")                                                                                          \
    X(Status, "Status")                                                                                      \
    X(Date, "Date")                                                                                          \
    X(Route, "Route")                                                                                        \
    X(OffRoute, "Analyzer")                                                                                  \
    X(Balancer, "Balancer")                                                                                  \
    X(Runup, "Runup")                                                                                        \
    X(Recorder, "Recorder")                                                                                  \
    X(EnterRouteName, "Enter Route Name")                                                                    \
    X(FailedToConnectFmt, "Can't connect %s")                                                                \
    X(SelectRoutesToStore, "Select routes to store!")                                                        \
    X(InstrumentMemoryDeleteWarning, "Instrument memory will be erased! Continue?")                          \
    X(DeleteConfirm, "Do you really want to delete item(s)?")                                                \
    X(RouteStored, "Route was stored to the tree")                                                           \
    X(RoutesStored, "Following routes were stored to the tree")                                              \
    X(RouteSent, "The route was sent to instrument")                                                         \
    X(RoutesSent, "Following routes were sent to instrument")                                                \
    X(RoutesStoreFailed, "Can't store following routes")                                                     \
    X(RouteStoreFailed, "Route can't be stored!")                                                            \
    X(RoutesExist, "Following routes already exists")                                                        \
    X(RouteNameExists, "Route with this name already exists!")                                               \
    X(RouteOverwriteFmt, "Overwrite route '%s'?")                                                            \
    X(SendingRoute, "Sending route:")                                                                        \
    X(ErrorSingleRouteOnly, "Only one route can be selected!")                                               \
    X(Connect, "Connect")                                                                                    \
    X(Find, "Find")                                                                                          \
    X(Receive, "Receive")                                                                                    \
    X(Send, "Send")                                                                                          \
    X(Store, "Store")                                                                                        \
    X(Delete, "Delete")                                                                                      \
    X(Run, "Run")                                                                                            \
    X(SafelyRemove, "Safely Remove")                                                                         \
    X(BDLImport, "Import")                                                                                   \
    X(BDLExport, "Export")                                                                                   \
    X(RecordEnabled, "Enabled")                                                                              \
    X(RecordSuppressed, "Disabled")                                                                          \
    X(MachineTachoPositionIsNotDefined, "Machine contains gears, but tacho position is not defined")         \
    X(SafeRemoveFailed, "Can't safe remove(device is currently in use).\r\nClose all programs that might be using the device, and then try again.") \
    X(NothingAttached, "No instrument is attached: connect it or find its folder first.")                     \
    X(NoVolumeFoundFmt, "No mounted drive has a label that begins with \"%s\". Use %s to pick the instrument's folder by hand.") \
    X(NoAnalyserDataFmt, "%s holds none of the %s's folders: there is no measured data to receive yet. Routes can be sent to it.")
// clang-format on

class strInstr : public CStrSection {
public:
    strInstr();

    STRINSTR_TEXTS(ORVEX_STR_MEMBER)
};

extern strInstr g_strInstr;
