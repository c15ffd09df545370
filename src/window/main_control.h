#pragma once

#include "placed_window.h"

#include <QMainWindow>

// The remote control's main window.
class TF_Main_Control : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Main_Control(QWidget* parent = nullptr);
    ~TF_Main_Control() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();

    WidgetPlacement m_placement{this};
    bool m_shownOnce = false;
};

// The one main window of the process; null before it exists and after it is gone.
extern TF_Main_Control* F_Main_Control;
