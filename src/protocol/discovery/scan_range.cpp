#include "scan_range.h"

using namespace Qt::StringLiterals;

TOctets octetsOf(const QStringList& parts) {
    if (parts.size() != 4) {
        throw EScanBound(u"'"_s + parts.join(u'.') + u"' is not four dot-separated numbers"_s);
    }
    TOctets octets{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int value = parts.at(i).toInt(&ok);
        if (!ok) {
            throw EScanBound(u"'"_s + parts.at(i) + u"' is not a valid integer value"_s);
        }
        // A number beyond an octet names no address; scanning it would only
        // multiply probes that cannot be sent.
        if (value < 0 || value > 255) {
            throw EScanBound(u"'"_s + parts.at(i) + u"' is not a number from 0 to 255"_s);
        }
        octets[i] = value;
    }
    return octets;
}

TAddressCursor::TAddressCursor(const TOctets& begin, const TOctets& end) : m_begin(begin), m_end(end), m_at(begin) {
    // A product with an empty factor is empty: an octet range whose begin is
    // above its end runs no pass.
    m_atEnd = false;
    for (int i = 0; i < 4; ++i) {
        if (begin[i] > end[i]) {
            m_atEnd = true;
        }
    }
}

QString TAddressCursor::next() {
    const QString address = QString::number(m_at[0]) + u'.' + QString::number(m_at[1]) + u'.' +
                            QString::number(m_at[2]) + u'.' + QString::number(m_at[3]);
    int i = 3;
    while (i >= 0 && m_at[i] == m_end[i]) {
        m_at[i] = m_begin[i];
        --i;
    }
    if (i < 0) {
        m_atEnd = true;
    } else {
        ++m_at[i];
    }
    return address;
}
