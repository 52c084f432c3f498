#pragma once

#include "online/servicelink/ServiceProtocol.h"

// The hub: accepts connections on the watchdog's listening socket, serves console commands
// and binds collector connections to their records.

void ServerThread();
// session is the connection's place among those served at once (0: one not counted).
void SocketSession(platform::SocketHandle socket, uint64_t session);
void ConsoleCommandLoop(platform::SocketHandle socket, uint64_t session);

bool CmdVer(ServiceMessage& message);
bool CmdHelp(ServiceMessage& message);
bool CmdDbList(ServiceMessage& message);
bool CmdStart(ServiceMessage& message);
bool CmdStop(ServiceMessage& message);
bool CmdDbInfo(ServiceMessage& message);
bool CmdDbCrash(ServiceMessage& message);
bool CmdDownloadDataNow(ServiceMessage& message);
