// The texts of the window's status line.
#pragma once

#include <string>

inline constexpr const char* STATUS_DOWNLOADING = "Downloading..";
inline constexpr const char* STATUS_UPLOADING = "Uploading..";
inline constexpr const char* STATUS_PORT_HELD = "Disconnect !!! ( Another Comm Program Exit )";
inline constexpr const char* STATUS_PORT_RESETTING = "Disconnect !!! ( Port Resetting )";

// "Ver 2.09-<model code>-R<account><protocol> ( 2008.04.22. )": an unknown model or protocol
// adds nothing, an unknown account reads as a user.
std::string IdleStatusLine(int model, int account, int protocol);

// The text for a closed port: held by another program when the port was found at start.
std::string ClosedPortStatusLine(int port, const int (&portAvail)[10]);
