#pragma once

// The test run of spectrum saving: the handlers are members of CDBChild
// (app/dbwindow/DbTestRun.cpp). How long the start waits for the collector to report running.
inline constexpr int kTestRunStartWaitMs = 10000;
