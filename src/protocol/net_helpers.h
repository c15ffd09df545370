#pragma once

#include <QString>

// The server name of a Windows network path: the text between the first "\\"
// (anywhere in the path) and the next "\"; empty when either is missing.
QString HostFromLink(const QString& path);
// What follows that server name's closing "\"; empty when there is none.
QString smb_Url_Link(const QString& path);
// The first IPv4 address of a host name as dotted text; empty when it does
// not resolve or is longer than 255 characters. Blocks while it looks up.
QString Host2IP(const QString& hostName);
// This computer's local IPv4 address as dotted text, or empty.
QString Get_Local_IP();
