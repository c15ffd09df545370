#pragma once

#include "command_dispatch.h"

#include <QAction>
#include <QVariant>

// An action of the window as Send sees it: its help keyword, kept with the
// action's tag and help context as properties of the QAction.
class ActionSender final : public ISendingAction {
public:
    explicit ActionSender(const QAction* action) : m_action(action) {}
    QString helpKeyword() const override {
        return m_action == nullptr ? QString() : m_action->property("HelpKeyword").toString();
    }

private:
    const QAction* m_action;
};

// The integer properties an action carries besides its help keyword.
inline int actionTag(const QAction* action) { return action->property("Tag").toInt(); }
inline int actionHelpContext(const QAction* action) { return action->property("HelpContext").toInt(); }
