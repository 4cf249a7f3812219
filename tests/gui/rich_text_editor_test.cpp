// The message editor over QTextEdit against the core's document model: the
// same RTF loaded into both must read the same at every position and convert
// to the same HTML, and so must the same edits made through both.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/html/codepage.h"
#include "core/html/rich_text_document.h"
#include "core/html/rtf2html.h"
#include "core/html/rtf_reader.h"
#include "gui/mail/dark_style.h"
#include "gui/mail/rich_text_editor.h"

using namespace ambrelo;
using ambrelo::gui::RichTextEditor;
using ambrelo::html::RichTextBox;
using ambrelo::html::RichTextDocument;

namespace {

// A rich-edit style document around `body`: Arial (f0), Times New Roman
// (f1), SimSun in GB2312 (f2); red (cf1) and blue (cf2); 10 points.
std::string rtfDoc(const std::string& body)
{
    // Font sizes in RTF count half-points, so fs20 is the 10 points above; the colour table starts
    // with an empty entry, which is why red is cf1 rather than cf0. The body is closed with a
    // paragraph mark and the final brace.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
           "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset134 SimSun;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs20 " +
           body + "\\par\r\n}\r\n";
}

// Binary mode keeps CR LF pairs as written; a file that cannot be opened yields an empty string.
std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Both overloads turn core strings, UTF-16 views or UTF-8 std::string, into QString so that
// comparisons and failure messages work in Qt terms.
QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// Collects the text of every message the converter shows, so two conversions can be compared for
// the same warnings.
class Recorder : public html::MessageSink {
public:
    void show(const html::Message& m) override { texts << q(m.text); }
    QStringList texts;
};

struct Conversion {
    QString html;
    QStringList messages;
    // Passed to Rtf2Html and compared afterwards, so any change the converter makes to it must
    // also match.
    bool warnAfter = true;
};

// Conversion can move the box's selection (the cursor test below relies on this), so callers
// compare reads before converting.
Conversion convert(RichTextBox& box, bool fontTags)
{
    Recorder sink;
    Conversion c;
    c.html = q(html::Rtf2Html(box, c.warnAfter, fontTags, sink));
    c.messages = sink.texts;
    return c;
}

// Start is set first and length second on both models, so both receive the same sequence of calls,
// even for values out of range.
void select(RichTextBox& box, std::int64_t start, std::int64_t length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

// Everything the converter and the send box can read of the selection.
QString reads(const RichTextBox& box)
{
    // Every read goes into one string, with the selection's RTF on its own line, so a single
    // comparison covers all of them and a failure prints them together.
    return QStringLiteral("start %1 length %2 text [%3] colour %4 b%5 i%6 u%7 font %8 size %9 align %10\n%11")
        .arg(box.SelStart())
        .arg(box.SelLength())
        .arg(q(box.SelText()))
        .arg(box.SelColor())
        .arg(box.SelBold())
        .arg(box.SelItalic())
        .arg(box.SelUnderline())
        .arg(q(box.SelFontName()))
        .arg(double(box.SelFontSize()))
        .arg(box.SelAlignment())
        .arg(q(box.SelRTF()));
}

// Compares every read at every position (carets, single units, and
// stretches of three) and the whole content. Returns false on the first
// difference, already reported.
bool sameReads(RichTextBox& editor, RichTextBox& core)
{
    // Whole text first, then whole RTF, then per-selection reads, so the first report points at
    // the coarsest difference.
    if (q(editor.Text()) != q(core.Text())) {
        qWarning() << "editor text" << q(editor.Text()) << "core text" << q(core.Text());
        return false;
    }
    if (q(editor.TextRTF()) != q(core.TextRTF())) {
        qWarning().noquote() << "editor RTF\n" << q(editor.TextRTF()) << "\ncore RTF\n" << q(core.TextRTF());
        return false;
    }
    const auto n = std::int64_t(core.Text().size());
    // The three fixed cases are a negative start, a length past the end and a start past the end.
    // For a two-unit text, positions 0 to 2 with lengths 0, 1 and 3 add nine more, twelve
    // selections in all.
    std::vector<std::pair<std::int64_t, std::int64_t>> selections{{-5, 2}, {0, n + 10}, {n + 3, 1}};
    for (std::int64_t p = 0; p <= n; ++p) {
        for (const std::int64_t length : {0, 1, 3}) {
            selections.emplace_back(p, length);
        }
    }
    for (const auto& [start, length] : selections) {
        select(editor, start, length);
        select(core, start, length);
        const QString e = reads(editor), c = reads(core);
        if (e != c) {
            qWarning().noquote() << "at" << start << "length" << length << "\neditor:" << e << "\ncore:  " << c;
            return false;
        }
    }
    return true;
}

bool sameHtml(RichTextBox& editor, RichTextBox& core)
{
    // Both font-tag modes are tried, and the shown messages and the warning flag must match as
    // well as the HTML.
    for (const bool fontTags : {false, true}) {
        const Conversion e = convert(editor, fontTags), c = convert(core, fontTags);
        if (e.html != c.html || e.messages != c.messages || e.warnAfter != c.warnAfter) {
            qWarning().noquote() << "fontTags" << fontTags << "\neditor:" << e.html << e.messages
                                 << "\ncore:  " << c.html << c.messages;
            return false;
        }
    }
    return true;
}

// Types `text` key by key, accented letters included.
void type(QWidget& widget, const QString& text)
{
    for (const QChar c : text) {
        // Qt key codes for ASCII letters are their upper-case values; any other character is sent
        // as Key_unknown carrying the character as text, so accented letters arrive as typed text.
        const auto key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, &widget, key, QString(c), Qt::NoModifier);
    }
}

RichTextDocument coreFrom(const std::string& rtf)
{
    // Input the reader rejects yields an empty document, so broken input still has a model to
    // compare against.
    auto doc = html::readRtf(rtf);
    return RichTextDocument(doc ? std::move(doc.value()) : html::RichText{});
}

}  // namespace

class RichTextEditorTest : public QObject {
    Q_OBJECT
private slots:
    void readsAndConvertsAsTheCoreModel_data();
    void readsAndConvertsAsTheCoreModel();
    void realDocumentsAndCrashers();
    void editsThroughTheInterfaceMatchTheCoreModel_data();
    void editsThroughTheInterfaceMatchTheCoreModel();
    void typedTextConverts();
    void theUsersSelectionInTextUnits();
    void theConverterLeavesTheCursorAtTheEnd();
    void pastesAndDropsCarryPlainTextOnly();
    void copyKeepsTheRealCharacters();
    void savesAndLoadsRealFiles();
    void badInputFailsAndLeavesTheEditorUsable();
    void alignmentOfAnEmptyEditor();
    void hasItsNameAndPaperInADarkWindow();
    void qtEditsAndUndoAreSeen();
};

void RichTextEditorTest::readsAndConvertsAsTheCoreModel_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("plain") << QByteArray("Bonjour le monde");
    // The space after each control word only ends it; the doubled spaces put real spaces into the
    // text.
    QTest::newRow("styles") << QByteArray("one \\b two\\b0  \\i three\\i0  \\ul four\\ulnone  \\b\\i\\ul all\\b0 five");
    QTest::newRow("fonts sizes colours")
        << QByteArray("\\f1\\fs28 Times \\cf1 red\\cf2 blue\\fs21 half\\cf0\\f0\\fs20  back");
    QTest::newRow("alignments")
        << QByteArray("left\\par\\pard\\qc centre\\par\\pard\\qr right\\par\\pard\\qj justified\\par\\pard left");
    QTest::newRow("line ends") << QByteArray("a\\line b\\par\\par c\\par\\par");
    QTest::newRow("formatted line end") << QByteArray("\\b bold\\par\\b0 plain\\cf1\\par\\cf0 x");
    QTest::newRow("spaces and less-than") << QByteArray("  a   b <c> & \\tab d ");
    QTest::newRow("pictures")
        << QByteArray("a{\\pict\\pngblip\\picw1\\pich1 89504e47}b{\\pict\\wmetafile8\\picw100\\pich100"
                      "\\picwgoal300\\pichgoal300 0102}c\\par{\\pict\\jpegblip\\picwgoal600\\pichgoal150 ffd8}");
    QByteArray large;
    // Twenty pictures, each with a goal of 15000 twips square.
    for (int i = 0; i < 20; ++i) {
        large += "{\\pict\\pngblip\\picwgoal15000\\pichgoal15000 89504e47}x";
    }
    QTest::newRow("pictures beyond what is shown") << large;
    QTest::newRow("foreign characters") << QByteArray("a\\f2\\'d6\\'d0\\f0 b\\u945?c\\u-10179?\\u-8704?d \\u1078?");
    QTest::newRow("links")
        << QByteArray("\\ul site<http://a.fr>\\ulnone  end $\\'a3$http://b.fr$\\'a3$label$\\'a3$ \\ul word\\ulnone  a>b");
    QTest::newRow("accents") << QByteArray("\\'e9t\\'e9 \\'e0 No\\'ebl \\'80 \\'85");
    QTest::newRow("raised, lowered, struck")
        << QByteArray("x\\super 2\\nosupersub  H\\sub 2\\nosupersub O \\strike old\\strike0  new");
    QTest::newRow("hyperlink fields")
        << QByteArray("a {\\field{\\*\\fldinst HYPERLINK \"https://a.fr/x\"}{\\fldrslt \\b site}} b");
}

void RichTextEditorTest::readsAndConvertsAsTheCoreModel()
{
    QFETCH(QByteArray, body);
    const std::string rtf = rtfDoc(body.toStdString());
    RichTextDocument core = coreFrom(rtf);
    RichTextEditor editor;
    // The same RTF string is loaded into both models.
    QVERIFY(editor.setTextRTF(rtf).ok());
    QVERIFY(sameReads(editor, core));
    QVERIFY(sameHtml(editor, core));
    // What the editor writes reads back as what was loaded.
    auto again = html::readRtf(editor.TextRTF());
    QVERIFY(again.ok());
    QVERIFY(again.value() == core.document());
}

void RichTextEditorTest::realDocumentsAndCrashers()
{
    const QString source = QStringLiteral(AMBRELO_SOURCE_DIR);
    QStringList files{source + QStringLiteral("/tests/data/html/letter_libreoffice.rtf")};
    const QDir crashers(source + QStringLiteral("/tests/fuzz/crashers/rtf"));
    for (const QString& name : crashers.entryList(QDir::Files)) {
        files << crashers.filePath(name);
    }
    // More than one file means the crasher folder was found and is not empty.
    QVERIFY(files.size() > 1);
    for (const QString& file : files) {
        const std::string rtf = slurp(file.toStdString());
        RichTextDocument core = coreFrom(rtf);
        RichTextEditor editor;
        const bool loaded = editor.setTextRTF(rtf).ok();
        // The editor must accept a file exactly when the core reader does.
        QCOMPARE(loaded, html::readRtf(rtf).ok());
        QVERIFY2(sameHtml(editor, core), qPrintable(file));
        QVERIFY2(q(editor.TextRTF()) == q(core.TextRTF()), qPrintable(file));
    }
}

// Each edit is made on both; the editor must then read as the core model.
using Edit = std::function<void(RichTextBox&)>;
// Registers the edit type so that lambdas can be used as test data.
Q_DECLARE_METATYPE(Edit)

void RichTextEditorTest::editsThroughTheInterfaceMatchTheCoreModel_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Edit>("edit");
    // Reads as abcdef, CR LF, ghij, CR LF, kl: sixteen units, with each line end counting two, so
    // position 6 is the CR, 8 is g and 14 is k.
    const QByteArray text("ab\\b cd\\b0 ef\\par\\pard\\qc gh\\cf1 ij\\par\\pard\\qr kl");
    QTest::newRow("replace inside a run") << text << Edit([](RichTextBox& b) {
        select(b, 2, 2);
        b.setSelText(u"X\nY\r\nZ");
    });
    QTest::newRow("replace across line ends") << text << Edit([](RichTextBox& b) {
        select(b, 5, 6);
        b.setSelText(u"--");
    });
    QTest::newRow("delete a line end") << text << Edit([](RichTextBox& b) {
        select(b, 6, 2);
        b.setSelText(u"");
    });
    QTest::newRow("type at the end") << text << Edit([](RichTextBox& b) {
        // A start past the end places the caret at the end.
        select(b, 100, 0);
        b.setSelText(u" fin\n");
        b.setSelText(u"après");
    });
    QTest::newRow("bold and underline over a line end") << text << Edit([](RichTextBox& b) {
        select(b, 3, 6);
        b.setSelBold(true);
        b.setSelUnderline(true);
        select(b, 0, 1);
        b.setSelBold(false);
    });
    QTest::newRow("italic caret then typing") << text << Edit([](RichTextBox& b) {
        select(b, 4, 0);
        b.setSelItalic(true);
        b.setSelText(u"it");
        b.setSelBold(true);
        b.setSelText(u"bi");
    });
    QTest::newRow("align two paragraphs") << text << Edit([](RichTextBox& b) {
        select(b, 1, 9);
        b.setSelAlignment(1);
        select(b, 14, 0);
        b.setSelAlignment(0);
        select(b, 3, 0);
        b.setSelAlignment(7);   // ignored
    });
    QTest::newRow("replace the whole text") << text << Edit([](RichTextBox& b) {
        select(b, 0, 1000);
        b.setSelText(u"tout neuf");
    });
    QTest::newRow("plain text and pictures") << QByteArray("a{\\pict\\pngblip\\picw1\\pich1 89504e47}b") << Edit([](RichTextBox& b) {
        select(b, 1, 1);
        b.setSelBold(true);
        select(b, 3, 0);
        b.setSelText(u"\u03b1\n\uFFFC");
        // CR alone, LF alone and a doubled LF, to compare how both models treat mixed line ends.
        b.setText(u"ligne 1\rligne 2\n\nfin");
    });
}

void RichTextEditorTest::editsThroughTheInterfaceMatchTheCoreModel()
{
    QFETCH(QByteArray, body);
    QFETCH(Edit, edit);
    const std::string rtf = rtfDoc(body.toStdString());
    RichTextDocument core = coreFrom(rtf);
    RichTextEditor editor;
    QVERIFY(editor.setTextRTF(rtf).ok());
    // Applied to the core model first, then to the editor; the selections that each edit leaves
    // must also match.
    edit(core);
    edit(editor);
    QCOMPARE(editor.SelStart(), core.SelStart());
    QCOMPARE(editor.SelLength(), core.SelLength());
    QCOMPARE(reads(editor), reads(core));
    QVERIFY(sameReads(editor, core));
    QVERIFY(sameHtml(editor, core));
}

// Text typed into the widget, with formats set through its cursor and its
// keys, converts as the same message written in RTF.
void RichTextEditorTest::typedTextConverts()
{
    RichTextEditor editor;
    editor.show();
    // Key events reach the editor only once its window is exposed and focused.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setFocus();
    type(editor, QStringLiteral("Bonjour "));
    QTextCursor cursor = editor.textCursor();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Bold is merged into the cursor's format before inserting, and normal weight afterwards, so
    // only "monde" is bold.
    cursor.mergeCharFormat(bold);
    cursor.insertText(QStringLiteral("monde"));
    QTextCharFormat normal;
    normal.setFontWeight(QFont::Normal);
    cursor.mergeCharFormat(normal);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Return);
    type(editor, QStringLiteral("centré"));
    // Alignment 2 centres the current paragraph, matching qc in the RTF below.
    editor.setSelAlignment(2);
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);   // a new paragraph too
    type(editor, QStringLiteral("a  b"));

    RichTextDocument core = coreFrom(rtfDoc("Bonjour \\b monde\\b0\\par\\pard\\qc centr\\'e9\\par a  b"));
    QCOMPARE(q(editor.Text()), QStringLiteral("Bonjour monde\r\ncentré\r\na  b"));
    QVERIFY(sameHtml(editor, core));
    const Conversion c = convert(editor, false);
    // The converter places the line break inside the bold run, and the centred paragraph opens a
    // div.
    QVERIFY(c.html.contains(QStringLiteral("<b>monde<br></b>")));
    QVERIFY(c.html.contains(QStringLiteral("<div align=\"Center\">")));

    // Bold by the interface on the caret, then typed keys take it.
    editor.moveCursor(QTextCursor::End);
    // Bold set on a bare caret must be taken by the next typed key; the last unit is then selected
    // to check it.
    editor.setSelBold(true);
    type(editor, QStringLiteral("Z"));
    select(editor, editor.Text().size() - 1, 1);
    QVERIFY(editor.SelBold());
}

void RichTextEditorTest::theUsersSelectionInTextUnits()
{
    RichTextEditor editor;
    QVERIFY(editor.setTextRTF(rtfDoc("ab\\par cd\\par ef")).ok());
    QTextCursor cursor(editor.document());
    cursor.setPosition(1);
    // Qt counts one position per paragraph break, while the editor counts CR LF as two units: Qt
    // positions 1 to 7 span b, break, c, d, break, e, which makes eight units starting at 1.
    cursor.setPosition(7, QTextCursor::KeepAnchor);   // "b", line end, "cd", line end, "e"
    editor.setTextCursor(cursor);
    QCOMPARE(editor.SelStart(), 1);
    QCOMPARE(editor.SelLength(), 8);
    QCOMPARE(q(editor.SelText()), QStringLiteral("b\r\ncd\r\ne"));
    // A selection set through the interface is what the user then sees.
    select(editor, 4, 2);
    // Events are processed so the widget's visible cursor reflects the selection.
    QCoreApplication::processEvents();
    QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("cd"));
    // The LF half of a line end reads empty and shows as a caret.
    select(editor, 3, 1);
    QCOMPARE(q(editor.SelText()), QString());
    QCoreApplication::processEvents();
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(editor.textCursor().position(), 3);
}

void RichTextEditorTest::theConverterLeavesTheCursorAtTheEnd()
{
    RichTextEditor editor;
    QVERIFY(editor.setTextRTF(rtfDoc("un\\par deux")).ok());
    convert(editor, false);
    // "un", CR LF, "deux" is eight units, and the converter leaves the selection at the end: unit
    // 8, which is Qt position 7.
    QCOMPARE(editor.SelStart(), 8);
    QCoreApplication::processEvents();
    QCOMPARE(editor.textCursor().position(), 7);
    QVERIFY(!editor.textCursor().hasSelection());
}

void RichTextEditorTest::pastesAndDropsCarryPlainTextOnly()
{
    const std::string rtf = rtfDoc("un \\b\\cf1 deux\\b0\\cf0  trois");
    RichTextEditor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.setTextRTF(rtf).ok());
    RichTextDocument core = coreFrom(rtf);

    // The clipboard offers both HTML and text; only the text may be inserted, exactly as
    // setSelText inserts it into the core model.
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<i style='font-size:30pt'>collé</i><table><tr><td>x</td></tr></table>"));
    rich->setText(QStringLiteral("collé\nici"));
    QApplication::clipboard()->setMimeData(rich);
    select(editor, 4, 2);   // inside the bold red word
    editor.pastePlainText();
    select(core, 4, 2);
    core.setSelText(u"collé\nici");
    QVERIFY(sameReads(editor, core));
    QVERIFY(sameHtml(editor, core));

    // Ctrl+V takes the same path.
    select(editor, 0, 2);
    select(core, 0, 2);
    // Lets the selection reach the widget before the key is sent.
    QCoreApplication::processEvents();
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    core.setSelText(u"collé\nici");
    QVERIFY(sameHtml(editor, core));

    // A drop of rich data from elsewhere inserts its text only.
    auto* dropped = new QMimeData;
    dropped->setHtml(QStringLiteral("<b>gras</b>"));
    dropped->setText(QStringLiteral("posé"));
    // The drop point is the start of the document, so the dropped text lands at unit 0.
    const QPoint at = editor.cursorRect(QTextCursor(editor.document())).center();
    QDragEnterEvent enter(at, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
    // Both events are sent synchronously and only borrow the data, so it is freed here.
    delete dropped;
    QVERIFY(q(editor.Text()).startsWith(QStringLiteral("posé")));
    select(core, 0, 0);
    core.setSelText(u"posé");
    QVERIFY(sameReads(editor, core));
}

void RichTextEditorTest::copyKeepsTheRealCharacters()
{
    RichTextEditor editor;
    QVERIFY(editor.setTextRTF(rtfDoc("\\b a\\u945?{\\pict\\pngblip\\picw1\\pich1 89504e47}\\par b")).ok());
    select(editor, 0, 4);   // up to the CR: the line end is in
    // SelText reads the Greek letter as a question mark and the picture as a space, while the
    // clipboard receives the letter itself and no HTML.
    QCOMPARE(q(editor.SelText()), QStringLiteral("a? \n"));
    editor.copyPlainText();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied != nullptr);
    QCOMPARE(copied->text(), QStringLiteral("a\u03b1 \n"));
    QVERIFY(!copied->hasHtml());

    // Cutting those four units removes the whole line end, leaving only b.
    editor.cutPlainText();
    QCOMPARE(q(editor.Text()), QStringLiteral("b"));
    select(editor, 0, 0);
    editor.copyPlainText();   // nothing selected: the clipboard keeps its text
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a\u03b1 \n"));
}

void RichTextEditorTest::savesAndLoadsRealFiles()
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::string rtf = rtfDoc("\\b \\'e9t\\'e9\\b0\\par\\pard\\qc \\cf1 centr\\'e9 \\u945?");
    RichTextEditor editor;
    QVERIFY(editor.setTextRTF(rtf).ok());

    QVERIFY(editor.SaveFile(folder / "Message.txt", html::FileType::Text).ok());
    // Plain text is saved as UTF-8 with CR LF line ends.
    QCOMPARE(q(slurp(folder / "Message.txt")), QStringLiteral("été\r\ncentré α"));
    // Saved without an extension; the type argument alone chooses RTF.
    QVERIFY(editor.SaveFile(folder / "Message", html::FileType::Rtf).ok());
    const std::string saved = slurp(folder / "Message");
    QVERIFY(html::readRtf(saved).ok());
    QVERIFY(html::readRtf(saved).value() == coreFrom(rtf).document());
    // No partial file with a .part suffix is left behind after saving.
    QVERIFY(!std::filesystem::exists(folder / "Message.part"));

    // Loading: RTF as RTF, anything else as plain text, each as the core does.
    std::ofstream(folder / "latin1.txt", std::ios::binary) << "caf\xe9\r\nfin";
    for (const char* name : {"Message", "Message.txt", "latin1.txt"}) {
        RichTextEditor loaded;
        RichTextDocument core;
        QVERIFY(loaded.LoadFile(folder / name).ok());
        QVERIFY(core.LoadFile(folder / name).ok());
        QVERIFY2(sameReads(loaded, core), name);
        QVERIFY2(sameHtml(loaded, core), name);
    }

    // Saving over an existing file replaces it whole.
    editor.setText(u"court");
    // A shorter text saved over the longer file leaves no old bytes behind.
    QVERIFY(editor.SaveFile(folder / "Message.txt", html::FileType::Text).ok());
    QCOMPARE(q(slurp(folder / "Message.txt")), QStringLiteral("court"));
}

void RichTextEditorTest::badInputFailsAndLeavesTheEditorUsable()
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    RichTextEditor editor;
    QVERIFY(editor.setTextRTF(rtfDoc("garde")).ok());

    // A string that is not RTF is refused.
    QVERIFY(!editor.setTextRTF("pas du RTF").ok());
    const std::filesystem::path huge = folder / "huge.rtf";
    std::ofstream(huge).put('{');
    // One byte over the RTF size limit.
    std::filesystem::resize_file(huge, html::kMaxRtfBytes + 1);   // sparse: costs no disk
    const std::filesystem::path tooLong = folder / "long.txt";
    // One unit over the editor's limit.
    std::ofstream(tooLong) << std::string(RichTextEditor::kMaxUnits + 1, 'a');
    // A missing file, a folder, and both oversized files: each load must fail and carry a message.
    for (const std::filesystem::path& bad : {folder / "absent.rtf", folder, huge, tooLong}) {
        const html::Status s = editor.LoadFile(bad);
        QVERIFY2(!s.ok(), bad.c_str());
        QVERIFY(!s.error().message.empty());
    }
    QVERIFY(!editor.SaveFile(folder / "absent" / "m.rtf", html::FileType::Rtf).ok());
    // None of the failures above changed the content.
    QCOMPARE(q(editor.Text()), QStringLiteral("garde"));

    // Broken RTF loads as far as it makes sense, and the editor goes on.
    for (const char* broken : {"{\\rtf1 {\\b gras", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial", "{\\rtf1 a}}}}b{\\pict\\pngblip 0",
                               "{\\rtf1\\u-99999999999? \\fs99999999 x\\'zz"}) {
        QVERIFY2(editor.setTextRTF(broken).ok(), broken);  // RTF, if broken: loaded as far as it goes
        RichTextDocument core = coreFrom(broken);
        QVERIFY2(sameHtml(editor, core), broken);
        // A start far past the end appends, so the editor stays editable after a partial load.
        select(editor, 1000, 0);
        editor.setSelText(u" encore");
        QVERIFY(q(editor.Text()).endsWith(QStringLiteral(" encore")));
        QVERIFY(!convert(editor, false).html.isEmpty());
    }
}

void RichTextEditorTest::alignmentOfAnEmptyEditor()
{
    // Centred before a word is typed: the typed text is centred.
    RichTextEditor editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Alignment set on an empty editor must survive until text is typed.
    editor.setSelAlignment(2);
    type(editor, QStringLiteral("centré"));
    QCOMPARE(editor.SelAlignment(), 2);
    QVERIFY(convert(editor, false).html.startsWith(QStringLiteral("<div align=\"Center\">")));
    // After clearing, both the text and the HTML are empty.
    editor.clearContent();
    QCOMPARE(q(editor.Text()), QString());
    QCOMPARE(convert(editor, false).html, QString());
}

// The send box is dark; the message stays black on white, as it is mailed.
void RichTextEditorTest::hasItsNameAndPaperInADarkWindow()
{
    QWidget window;
    auto* editor = new RichTextEditor(&window);
    // The dark style is applied to the parent window after the editor exists, yet the editor keeps
    // a white base and black text.
    ambrelo::gui::applyDarkStyle(window);
    QCOMPARE(editor->accessibleName(), QStringLiteral("Message"));
    QCOMPARE(editor->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(editor->palette().color(QPalette::Text), QColor(Qt::black));
    QVERIFY(window.palette().color(QPalette::Base) != QColor(Qt::white));
}

// Changes made through QTextEdit's own API and its undo stack reach the
// converter too.
void RichTextEditorTest::qtEditsAndUndoAreSeen()
{
    RichTextEditor editor;
    // Text set through QTextEdit with LF reads back with CR LF.
    editor.setPlainText(QStringLiteral("un\ndeux"));
    QCOMPARE(q(editor.Text()), QStringLiteral("un\r\ndeux"));
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" trois"));
    QCOMPARE(q(editor.Text()), QStringLiteral("un\r\ndeux trois"));
    // Undo of a change made through Qt's own API is seen by Text.
    editor.undo();
    QCOMPARE(q(editor.Text()), QStringLiteral("un\r\ndeux"));
    select(editor, 0, 2);
    editor.setSelBold(true);
    // Undo also reverts a format set through the interface.
    editor.undo();
    select(editor, 0, 1);
    QVERIFY(!editor.SelBold());
}

QTEST_MAIN(RichTextEditorTest)
#include "rich_text_editor_test.moc"
