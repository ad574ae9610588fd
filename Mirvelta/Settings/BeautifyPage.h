#pragma once

#include <QList>
#include <QWidget>

class SettingsHost;
class QAbstractButton;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QButtonGroup;
class GlassCard;
class SettingsController;
class SwitchButton;
class TileGridLayout;

// The beautify page: a live preview of the style on a sample capture, the backdrop (colour
// swatches or picture tiles, with the user's own pictures) and the device frame (the drawn one
// with its model and colour, or an imported picture). Every control writes one field of the
// controller's style.
class BeautifyPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileMinWidth = 70;

    BeautifyPage(SettingsHost &host, SettingsController &settings, QWidget *parent = nullptr);
    ~BeautifyPage() override;

    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildPreview();
    QWidget *buildBackdrop();
    QWidget *buildFrame();
    void rebuildTiles();
    void rebuildFrameChoices();
    void renderPreview();
    void updatePreview();

    SettingsHost &m_host;
    SettingsController &m_settings;
    QLabel *m_preview = nullptr;
    QProgressBar *m_progress = nullptr;
    SwitchButton *m_backgroundOn = nullptr;
    SwitchButton *m_frameOn = nullptr;
    GlassCard *m_backdropCard = nullptr;
    GlassCard *m_frameCard = nullptr;
    QButtonGroup *m_kind = nullptr;
    QButtonGroup *m_padding = nullptr;
    QWidget *m_swatches = nullptr;
    QWidget *m_tiles = nullptr;
    TileGridLayout *m_tileGrid = nullptr;
    QList<QAbstractButton *> m_colorSwatches;
    QList<QAbstractButton *> m_imageTiles;
    QList<QAbstractButton *> m_deviceSwatches;
    QComboBox *m_frameChoice = nullptr;
    QPushButton *m_removeFrame = nullptr;
    QComboBox *m_model = nullptr;
    QLabel *m_detected = nullptr;
    QList<QWidget *> m_drawnFrameRows;
};
