#pragma once

#include <QIcon>
#include <QList>

// The program's icon.
QIcon App_Icon();
// The tab pictures, by number: 0 a red dot (the last request failed), 1 a
// dark dot, 2 a green dot (answered), 3 the Settings tab under a light style,
// 4 under a dark one.
QList<QIcon> IL_PC();
