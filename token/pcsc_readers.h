// The PC/SC calls behind the reader access, in the platform's own text for reader names: UTF-16
// with the W calls of WinSCard on Windows, UTF-8 with pcsc-lite. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
using ReaderName = std::wstring;
#else
using ReaderName = std::string;
#endif

// The token watch loop's connection; 0 when none.
extern std::atomic<intptr_t> g_hContext;
extern std::atomic<intptr_t> g_hCard;
extern std::atomic<uint32_t> g_dwActiveProtocol;

// Appends the reader names in the resource manager's order. 0 on success, -1 when listing fails
// (no readers, no resource manager, or more names than a listing of 320 characters holds).
int ListReaderNames(std::vector<ReaderName>& names);
// Connects in shared mode (T=0 or T=1). -1 when no connection could be made, else the card handle.
intptr_t ConnectReaderNamed(const ReaderName& name);
// Drops the connection and the context; both handles become 0. Results ignored.
void ReleaseReader();
