#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

// A scan bound that is no address: the message says which part is wrong.
class EScanBound : public std::runtime_error {
public:
    explicit EScanBound(const QString& message) : std::runtime_error(message.toStdString()) {}
};

using TOctets = std::array<int, 4>;

// The four numbers of a bound given as its four dot-separated texts. Throws
// EScanBound when there are not four parts or a part is no number from 0 to
// 255.
TOctets octetsOf(const QStringList& parts);

// The addresses of a range, one at a time: the product of four octet ranges,
// begin to end for each position, the first octet outermost. Holds nothing
// but its position, so a range of millions costs no memory.
class TAddressCursor {
public:
    TAddressCursor() = default;  // no addresses
    TAddressCursor(const TOctets& begin, const TOctets& end);

    bool atEnd() const { return m_atEnd; }
    // The address at the cursor as dotted text; moves on. Not at the end only.
    QString next();

private:
    TOctets m_begin{};
    TOctets m_end{};
    TOctets m_at{};
    bool m_atEnd = true;
};
