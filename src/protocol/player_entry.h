#pragma once

#include <QString>

// Family numbers of the player entries.
enum TPlayerFamily { pfDune = 0, pfZidoo = 1, pfZappiti = 2 };

// The longest name a found player keeps of what it reports about itself.
inline constexpr qsizetype kMaxReportedNameLength = 64;

// The family of a player entry: 0 when it holds "Dune", else 1 for "Zidoo",
// else 2 for "Zappiti", else 0 (case-sensitive, tested in that order).
int Type_Player(const QString& entry);
// The address of an entry: the text between its last "[" and the first "]"
// after it, port included, blanks trimmed; empty when a bracket is missing.
// The last pair, so that a name with brackets of its own cannot redirect it.
QString Host_From_Player(const QString& entry);
// The name a number pad button shows for an entry: the text before the
// address's "[", trimmed; empty when the entry has no "[".
QString Name_From_Player(const QString& entry);
// What a player reports as its name, made fit for an entry: brackets, "|"
// (which separates entries in the settings) and control and format
// characters taken out, blanks trimmed, at most kMaxReportedNameLength long.
QString Clean_Reported_Name(const QString& reported);
// The entry of a player found at `address`: the family word, the cleaned
// reported name (when there is one) and the address in brackets.
QString Found_Player_Entry(const QString& family, const QString& reportedName, const QString& address);
