#pragma once

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/app/app_state.h"
#include "gui/app/frm_bkg.h"

namespace ambrelo::gui::test {

// Points the data folders at a fresh temporary folder for one test.
class DataFolders {
public:
    DataFolders();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// A widget already slid in, with recorders in place of the program's
// services (nothing opens a browser or writes the settings).
struct WidgetFixture {
    explicit WidgetFixture(std::vector<std::string> commandLine = {});
    ~WidgetFixture();

    DataFolders folders;
    app::AppState state;
    int sendBoxOpenings = 0;
    int optionsSaved = 0;
    QStringList openedUrls;
    std::unique_ptr<frmBkg> widget;
};

// Watches for the next modal dialog (or popup menu) while it lives.
class ModalWatch {
public:
    explicit operator bool() const { return ran; }
    bool ran = false;
    std::unique_ptr<QTimer> timer;
};

// Runs `inspect` on the next modal dialog (or popup) that opens, then closes
// it with `close` (reject when empty). Keep the result alive until then.
[[nodiscard]] std::shared_ptr<ModalWatch> onNextModal(std::function<void(QWidget&)> inspect,
                                                      std::function<void(QWidget&)> close = {});

// Writes a small JPEG of w x h into `folder` under `name`.
QString writePhoto(const QString& folder, const QString& name, int w = 64, int h = 48);

}  // namespace ambrelo::gui::test
