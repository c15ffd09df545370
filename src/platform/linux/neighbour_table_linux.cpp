/*
 * Turns the kernel's neighbour table in /proc/net/arp into a text listing: one block per
 * interface, in the order the interfaces first appear, each with a heading and rows of address,
 * hardware address and static or dynamic type. ProcNetArpTable only reads the file;
 * arpLinesFromProcNetArp does the parsing on whatever bytes it is given.
 */
#include "neighbour_table.h"

#include "provider.h"

#include <QFile>
#include <QList>
#include <QMap>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// Flags of a /proc/net/arp entry (linux/if_arp.h).
constexpr unsigned kComplete = 0x2;
constexpr unsigned kPermanent = 0x4;

class ProcNetArpTable final : public NeighbourTable {
public:
    QStringList arpLines() const override {
        QFile file(u"/proc/net/arp"_s);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file gives an empty listing.
            return {};
        }
        return arpLinesFromProcNetArp(file.readAll());
    }
};

}  // namespace

QStringList arpLinesFromProcNetArp(const QByteArray& procNetArp) {
    struct Entry {
        QString address;
        QString hardware;
        bool permanent;
    };
    // Entries grouped per interface, in the order the interfaces first appear.
    QStringList devices;
    QMap<QString, QList<Entry>> byDevice;
    const QList<QByteArray> rows = procNetArp.split('\n');
    for (qsizetype i = 1; i < rows.size(); ++i) {  // the first row is the heading
        // simplified() collapses the padding, so the fields split as address, type, flags,
        // hardware address, mask and device.
        const QList<QByteArray> fields = rows.at(i).simplified().split(' ');
        if (fields.size() < 6) {
            continue;
        }
        bool ok = false;
        const unsigned flags = fields.at(2).toUInt(&ok, 16);
        // Entries with neither flag, such as unresolved ones with flags 0x0, are left out.
        if (!ok || (flags & (kComplete | kPermanent)) == 0) {
            continue;
        }
        const QString device = QString::fromLatin1(fields.at(5));
        if (!byDevice.contains(device)) {
            devices << device;
        }
        QString hardware = QString::fromLatin1(fields.at(3));
        // For example, aa:bb:cc becomes aa-bb-cc.
        hardware.replace(u':', u'-');
        byDevice[device].append({QString::fromLatin1(fields.at(0)), hardware, (flags & kPermanent) != 0});
    }
    QStringList lines;
    for (const QString& device : devices) {
        lines << QString() << u"Interface: "_s + device << u"  Internet Address      Physical Address      Type"_s;
        for (const Entry& entry : byDevice.value(device)) {
            // Padding to 22 columns lines the rows up under the heading; a longer value is not
            // cut.
            lines << u"  "_s + entry.address.leftJustified(22) + entry.hardware.leftJustified(22) +
                         (entry.permanent ? u"static"_s : u"dynamic"_s);
        }
    }
    return lines;
}

template <>
std::unique_ptr<NeighbourTable> makeNative<NeighbourTable>() {
    return std::make_unique<ProcNetArpTable>();
}

}  // namespace platform
