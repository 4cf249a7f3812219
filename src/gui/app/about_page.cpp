/*
 * Writes the program's French about page into the user's data folder and chooses which address the
 * maker's link opens. aboutHtml fills the version into a fixed page. aboutPageUrl saves that page
 * and turns its path into a local file address. makerWebSite prefers a web address from the
 * settings file and otherwise falls back to aboutPageUrl, so each call without a usable setting
 * writes the page again.
 */
#include "gui/app/about_page.h"

#include <QDir>
#include <QSaveFile>

#include "core/app/data_dirs.h"
#include "core/app/misc_ini.h"
#include "core/version.h"

namespace ambrelo::gui {
namespace {

QByteArray aboutHtml()
{
    const QString html = QStringLiteral(R"(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Ambrelo</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; background: #1f2328; color: #eceff2; margin: 0; }
main { max-width: 40em; margin: 3em auto; padding: 2em; background: #2e333b; border-radius: 16px; }
h1 { color: #84c442; margin-top: 0; }
li { margin: 0.4em 0; }
.version { color: #a6aeba; font-size: 0.9em; }
</style>
</head>
<body>
<main>
<h1>Ambrelo</h1>
<p>Ambrelo prépare vos photos pour le web et vous les envoie par e-mail.</p>
<ul>
<li>Déposez vos photos, ou le dossier qui les contient, sur la cible du widget.</li>
<li>Chaque photo est copiée au format JPEG, son petit côté ramené à 1000 pixels, dans le dossier
<em>Ambrelo_Web</em> à côté de son dossier d'origine. Vos originaux ne sont jamais modifiés.</li>
<li>La boîte d'envoi s'ouvre avec les copies en pièces jointes, prêtes à partir.</li>
</ul>
<p>Le logo du widget ouvre son menu : choix du logiciel de messagerie, limite de taille des envois,
suppression automatique des copies à la fermeture.</p>
<p class="version">Ambrelo, par Brevano. Version %1.</p>
</main>
</body>
</html>
)");
    // The version fills %1, the page's only placeholder, and the result is encoded as UTF-8 to
    // match the page's declared charset.
    return html.arg(QString::fromLatin1(ambrelo::version())).toUtf8();
}

}  // namespace

QUrl aboutPageUrl(const app::AppState& state)
{
    const QDir folder(QString::fromStdString(state.UserDataDir) + QStringLiteral("/Brevano"));
    const QString path = folder.filePath(QStringLiteral("Ambrelo.html"));
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // any earlier page whole; if the Brevano folder is missing, open fails and the result is
    // empty.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(aboutHtml());
    if (!file.commit()) {
        return {};
    }
    return QUrl::fromLocalFile(path);
}

QUrl makerWebSite(const app::AppState& state)
{
    const std::string text = app::ReadIni(app::settingsFilePath(state), "Options", "WebSite");
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    if (url.isValid() && web && !url.host().isEmpty()) {
        return url;
    }
    return aboutPageUrl(state);
}

}  // namespace ambrelo::gui
