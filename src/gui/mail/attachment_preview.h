#pragma once

#include <QLabel>
#include <QTimer>
#include <cstdint>
#include <string>

namespace ambrelo::gui {

class PreviewLoader;

// imgEngine1: the picture of a clicked attachment, laid over the editor. It
// slides down from above the container when it appears and back up when it
// goes. Pictures are decoded on a worker thread; when the user clicks
// again before a picture is ready, the later click wins. A picture that
// cannot be read shows a short French notice instead.
class AttachmentPreview : public QLabel {
    Q_OBJECT
public:
    explicit AttachmentPreview(QWidget& container);
    ~AttachmentPreview() override;

    // Loads `path` (a camera raw's embedded thumbnail, any other picture
    // itself) and slides the preview in when it is hidden; when it is shown,
    // only the picture changes.
    void showFile(const std::string& path);
    // Timer3: slides the preview away (it waits while a picture loads).
    void slideUp();
    // The container's size changed (W x H): left 4, top 10, W - 8 by H - 20.
    void fitContainer(QSize size);

    bool IsLoadingPreview() const { return m_loading; }
    bool shown() const { return isVisible() && !Timer3.isActive(); }

    QTimer Timer2;  // slide-down
    QTimer Timer3;  // slide-up

signals:
    // A requested picture is on screen (or its failure notice is).
    void pictureShown(bool ok);

private:
    void Timer2_Timer();
    void Timer3_Timer();
    void load(const std::string& path);
    void display(std::uint64_t request, const QImage& picture, const QString& failure);

    QWidget& m_container;
    PreviewLoader* m_loader = nullptr;  // child: decodes off the user-interface thread
    std::uint64_t m_request = 0;
    bool m_loading = false;
};

}  // namespace ambrelo::gui
