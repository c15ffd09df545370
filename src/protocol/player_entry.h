#pragma once

#include <QString>

// Family numbers of the player entries.
enum TPlayerFamily { pfDune = 0, pfZidoo = 1, pfZappiti = 2 };

// The family of a player entry: 0 when it holds "Dune", else 1 for "Zidoo",
// else 2 for "Zappiti", else 0 (case-sensitive, tested in that order).
int Type_Player(const QString& entry);
// The address between the first "[" and the first "]", port included;
// empty when a bracket is missing or they stand the wrong way round.
QString Host_From_Player(const QString& entry);
// The name a number pad button shows for an entry: the text before the
// first "[", trimmed; empty when the entry has no "[".
QString Name_From_Player(const QString& entry);
