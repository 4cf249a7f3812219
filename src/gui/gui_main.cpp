#include "gui/gui_main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include "core/app/app_state.h"
#include "gui/app/frm_bkg.h"
#include "gui/app/single_instance.h"
#include "gui/app/widget_services.h"

namespace ambrelo::gui {
namespace {

struct CommandLine {
    QStringList paths;
    bool runInline = false;
};

// Switches start with "--"; everything else is a path to convert.
CommandLine parseArguments(const QStringList& arguments)
{
    CommandLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--inline")) {
            line.runInline = true;
        } else if (!argument.startsWith(QStringLiteral("--"))) {
            line.paths << argument;
        }
    }
    return line;
}

std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& item : list) {
        out.push_back(item.toStdString());
    }
    return out;
}

// The interface is French whatever the system's language: Qt's own texts
// (the Oui, Non and Annuler of the message boxes, the file dialogs) too,
// when Qt's translations are installed.
void installFrenchTranslation(QApplication& application, QTranslator& translator)
{
    if (translator.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(&translator);
    }
}

}  // namespace

int runGui(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrelo"));
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator french;
    installFrenchTranslation(application, french);
    const CommandLine line = parseArguments(QApplication::arguments());

    SingleInstance instance;
    if (!instance.claim()) {
        // The widget is already there; only paths are worth handing over.
        if (!line.paths.isEmpty()) {
            instance.forward(line.paths);
        }
        return 0;
    }

    app::AppState& state = app::AppState::instance();
    state.RunInline = line.runInline;
    frmBkg widget(state, defaultServices(), toStd(line.paths));
    QObject::connect(&instance, &SingleInstance::pathsReceived, &widget,
                     [&widget](const QStringList& paths) { widget.takeForwardedPaths(toStd(paths)); });
    QObject::connect(&widget, &frmBkg::unloaded, &application, &QApplication::quit, Qt::QueuedConnection);
    widget.Form_Load();
    return QApplication::exec();
}

}  // namespace ambrelo::gui
