#pragma once

#include <QStringList>
#include <memory>

namespace platform {

// The computer's neighbour (ARP) table, as the lines a console "arp -a"
// prints: per interface a heading, then one line per entry with the
// address first and the word "dynamic" (learnt) or "static" (permanent).
class NeighbourTable {
public:
    virtual ~NeighbourTable() = default;
    virtual QStringList arpLines() const = 0;
};

NeighbourTable& neighbourTable();
std::unique_ptr<NeighbourTable> setNeighbourTable(std::unique_ptr<NeighbourTable> table);

// Renders the text of the kernel's /proc/net/arp in "arp -a" form. Entries
// still being resolved (no hardware address yet) are left out, as they are
// no neighbours yet.
QStringList arpLinesFromProcNetArp(const QByteArray& procNetArp);

}  // namespace platform
