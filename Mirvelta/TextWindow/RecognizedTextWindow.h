#pragma once

#include "TextWindow/RecognizedTextModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMessageBox;
class QPushButton;
class QTextEdit;

// A window where recognised text is read, corrected and copied. Every recognition opens its own;
// closing one whose edits were never copied asks first. Main thread only.
class RecognizedTextWindow : public QWidget {
    Q_OBJECT

public:
    // Opens a new window for the text, cascaded from the last visible one or centred.
    static RecognizedTextWindow *showText(const QString &text,
                                          RecognizedTextModel::Services services = RecognizedTextModel::appServices());
    // Open windows in opening order.
    static const QList<RecognizedTextWindow *> &openWindows();
    // Whether any open window holds edits not copied; the quit guard asks.
    static bool hasUnsavedEdits();
    // Brings the first window with such edits forward; false when there is none.
    static bool showUnsavedEdits();

    ~RecognizedTextWindow() override;

    RecognizedTextModel &model() { return *m_model; }
    // The close question while it is up.
    QMessageBox *closeSheet() const { return m_sheet; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    RecognizedTextWindow(const QString &text, RecognizedTextModel::Services services);
    void askBeforeClosing();
    void closeWithoutAsking();
    void refresh();

    RecognizedTextModel *m_model;
    QTextEdit *m_editor;
    QLabel *m_noteIcon;
    QLabel *m_status;
    QPushButton *m_copySelection;
    QPushButton *m_copyAll;
    QPushButton *m_copyAndClose;
    QPointer<QMessageBox> m_sheet;
    bool m_closesWithoutAsking = false;
};
