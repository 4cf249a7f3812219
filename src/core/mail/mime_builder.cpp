/*
 * Turns a MailMessage into a GMime message and writes it in wire form. build checks and adds the
 * mailboxes, sets subject, date and Message-ID, then attaches a multipart/mixed body made of the
 * two text parts and one file-backed part per attachment. Where a typed value already looks like
 * an encoded word, the header text GMime wrote is replaced by a raw value built here. measure and
 * writeTo both go through writeWire with the same options, so the size counted against a null
 * stream matches the bytes later written to a file or pipe.
 */
#include "core/mail/mime_builder.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <unistd.h>

#include <mutex>

#include "core/app/paths.h"
#include "core/mail/encoded_words.h"

namespace ambrelo::mail {

namespace {

void initGMime() {
    // g_mime_init must run before any GMime object is made; call_once runs it exactly once even
    // when the first builds start on several threads.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T>
class GRef {
public:
    explicit GRef(T* object) : m_object(object) {}
    // Drops the one reference taken at construction; the object lives on if a container added a
    // reference of its own.
    ~GRef() {
        if (m_object) g_object_unref(m_object);
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    T* get() const { return m_object; }

private:
    T* m_object;
};

// A part whose content is held in memory: the two bodies.
GMimePart* textPart(const char* subtype, const std::string& text) {
    // The caller gets the part's reference; the stream and wrapper references taken here are
    // dropped when the function returns.
    GMimePart* part = GMIME_PART(g_mime_text_part_new_with_subtype(subtype));
    GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    GRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_text_part_set_charset(GMIME_TEXT_PART(part), "utf-8");
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return part;
}

// Replaces what GMime would write for a header. GMime leaves ASCII text as
// it stands, so text that looks like an encoded word is written here.
void setRawHeader(GMimeObject* object, const char* name, const std::string& value) {
    // Does nothing when GMime wrote no such header. The raw value goes after the colon exactly as
    // given, so the leading space and the closing newline are added here.
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
    if (header) g_mime_header_set_raw_value(header, (" " + value + "\n").c_str());
}

// An attachment read from its file only when the mail is written.
Result<GMimePart*> filePart(const std::string& path) {
    // An unreadable file fails the whole mail with kErrorAttachment before any part is made;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return makeError(kErrorAttachment, "Fichier joint illisible : " + path);
    const std::string type = contentTypeFor(path);
    // contentTypeFor always returns a type with a slash, so for example image/jpeg splits into
    // image and jpeg.
    const std::size_t slash = type.find('/');
    GMimePart* part = g_mime_part_new_with_type(type.substr(0, slash).c_str(),
                                                type.substr(slash + 1).c_str());
    GRef<GMimeStream> stream(g_mime_stream_fs_new(fd));  // closes fd when released
    GRef<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    // headerSafe turns control characters in the file name into spaces before the name reaches the
    // header.
    g_mime_part_set_filename(part, headerSafe(app::GetFileName(path)).c_str());
    // The name in UTF-8, not in the smallest charset that happens to fit it:
    // filename* in RFC 2231 form, and beside it name= in the RFC 2047 form
    // that older clients read instead (without it they save "part1").
    GMimeObject* object = GMIME_OBJECT(part);
    GMimeParam* filename = g_mime_param_list_get_parameter(
        g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(object)), "filename");
    g_mime_param_set_charset(filename, "utf-8");
    g_mime_param_set_encoding_method(filename, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    GMimeParam* typeName = g_mime_param_list_get_parameter(
        g_mime_content_type_get_parameters(g_mime_object_get_content_type(object)), "name");
    g_mime_param_set_charset(typeName, "utf-8");
    g_mime_param_set_encoding_method(typeName, GMIME_PARAM_ENCODING_METHOD_RFC2047);
    const std::string name = headerSafe(app::GetFileName(path));
    // GMime would write such a name unchanged and a reader would decode it, so both headers are
    // rewritten raw with the name encoded here.
    if (looksEncoded(name)) {
        setRawHeader(object, "Content-Type", type + ";\n name=\"" + encodedWords(name, "\n ") + "\"");
        setRawHeader(object, "Content-Disposition", "attachment;\n " + extendedParameter("filename", name));
    }
    return part;
}

std::string messageIdDomain(const std::string& fromAddress) {
    const std::size_t at = fromAddress.rfind('@');
    std::string domain = at == std::string::npos ? std::string() : fromAddress.substr(at + 1);
    for (char c : domain) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-';
        if (!ok) return "ambrelo.localdomain";
    }
    return domain.empty() ? "ambrelo.localdomain" : domain;
}

void addMailbox(GMimeMessage* mime, GMimeAddressType type, const MailAddress& a) {
    // Only the name goes through headerSafe; the address was checked by envelopeSafe before this
    // call. The local reference is released once the mailbox is added to the list.
    InternetAddress* mailbox = internet_address_mailbox_new(headerSafe(a.name).c_str(), a.address.c_str());
    internet_address_set_charset(mailbox, "utf-8");
    internet_address_list_add(g_mime_message_get_addresses(mime, type), mailbox);
    g_object_unref(mailbox);
}

// A display name as a phrase of the address header.
std::string phrase(const std::string& name) {
    // A name that looks encoded is encoded here. Any other name is left to GMime to quote or
    // encode, and a null result gives an empty phrase.
    if (looksEncoded(name)) return encodedWords(name, "\n ");
    char* encoded = g_mime_utils_header_encode_phrase(nullptr, name.c_str(), "utf-8");
    std::string out = encoded ? encoded : "";
    g_free(encoded);
    return out;
}

// The address header of `list`, written here when a name looks like an
// encoded word (see setRawHeader).
void rawAddressHeader(GMimeMessage* mime, const char* header, const std::vector<MailAddress>& list) {
    // The whole header is rewritten only if some name looks encoded, because the raw value
    // replaces every mailbox GMime wrote for that header.
    bool needed = false;
    for (const MailAddress& a : list) needed = needed || looksEncoded(headerSafe(a.name));
    if (!needed) return;
    std::string value;
    for (const MailAddress& a : list) {
        if (!value.empty()) value += ",\n ";
        const std::string name = headerSafe(a.name);
        // A name that is empty after headerSafe gives the bare address. Otherwise the phrase and
        // the <address> are folded onto separate lines, and the entries are joined with a comma
        // and a fold.
        value += name.empty() ? a.address : phrase(name) + "\n <" + a.address + ">";
    }
    setRawHeader(GMIME_OBJECT(mime), header, value);
}

Result<void> addMailboxes(GMimeMessage* mime, const MailMessage& message) {
    const MailAddress& from = message.sender();
    // The sender is checked first, and the first bad address stops the build. The MimeMail that
    // owns the partial message frees it.
    if (!envelopeSafe(from.address)) {
        return makeError(kErrorBadAddress, "Adresse d'expéditeur invalide : " + headerSafe(from.address));
    }
    addMailbox(mime, GMIME_ADDRESS_TYPE_FROM, from);
    const std::pair<GMimeAddressType, const std::vector<MailAddress>*> lists[] = {
        {GMIME_ADDRESS_TYPE_TO, &message.to()}, {GMIME_ADDRESS_TYPE_CC, &message.cc()}};
    for (const auto& [type, list] : lists) {
        for (const MailAddress& a : *list) {
            if (!envelopeSafe(a.address)) {
                return makeError(kErrorBadAddress, "Adresse invalide : " + headerSafe(a.address));
            }
            addMailbox(mime, type, a);
        }
    }
    // Runs after every mailbox is added, so the raw value replaces the finished header.
    rawAddressHeader(mime, "From", {from});
    rawAddressHeader(mime, "To", message.to());
    rawAddressHeader(mime, "Cc", message.cc());
    return {};
}

Result<GMimeMultipart*> buildBody(const MailMessage& message) {
    // mixed goes to the caller with its reference. alternative, plain and html are released on
    // return, once the multiparts hold them. Plain comes before html, so a reader that takes the
    // last alternative it can show picks the HTML.
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    GRef<GMimeMultipart> alternative(g_mime_multipart_new_with_subtype("alternative"));
    GRef<GMimePart> plain(textPart("plain", message.textBody()));
    GRef<GMimePart> html(textPart("html", message.htmlBody()));
    g_mime_multipart_add(alternative.get(), GMIME_OBJECT(plain.get()));
    g_mime_multipart_add(alternative.get(), GMIME_OBJECT(html.get()));
    g_mime_multipart_add(mixed, GMIME_OBJECT(alternative.get()));
    for (const std::string& path : message.attachments()) {
        Result<GMimePart*> part = filePart(path);
        // One unreadable attachment drops the whole body. Unrefing mixed also releases the parts
        // already added.
        if (!part) {
            g_object_unref(mixed);
            return part.error();
        }
        g_mime_multipart_add(mixed, GMIME_OBJECT(*part));
        g_object_unref(*part);
    }
    return mixed;
}

}  // namespace

// Only C0 controls and DEL become spaces. Bytes of 0x80 and above pass unchanged, so UTF-8
// sequences survive and the length stays the same.
std::string headerSafe(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = ' ';
    }
    return out;
}

bool envelopeSafe(const std::string& address) {
    // Rejects the empty string, space, every control byte, DEL, angle brackets, double quote and
    // comma, any of which could end the address early in an SMTP command or an address list. Bytes
    // above 0x7f pass.
    if (address.empty()) return false;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == '"' || c == ',') return false;
    }
    return true;
}

std::string contentTypeFor(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},
        {"gif", "image/gif"},  {"bmp", "image/bmp"},   {"tif", "image/tiff"},
        {"tiff", "image/tiff"}, {"webp", "image/webp"}, {"heic", "image/heic"},
        {"pdf", "application/pdf"}, {"txt", "text/plain"}, {"rtf", "application/rtf"},
        {"zip", "application/zip"}, {"doc", "application/msword"},
        {"mp4", "video/mp4"}, {"mov", "video/quicktime"},
    };
    const std::string name = app::GetFileName(path);
    // A name with no dot goes straight to the generic type; for example, README gives
    // application/octet-stream.
    if (name.find('.') == std::string::npos) return "application/octet-stream";
    const std::string ext = app::GetExtension(name, false);
    // Exact comparison against the table; an extension not listed falls back to
    // application/octet-stream.
    for (const auto& [e, type] : kTypes) {
        if (ext == e) return type;
    }
    return "application/octet-stream";
}

namespace {

GMimeMessage* asMessage(void* p) { return static_cast<GMimeMessage*>(p); }

Result<void> writeWire(GMimeMessage* message, GMimeStream* out) {
    // CR LF line ends for the wire, and RFC 2231 as the default parameter encoding. The
    // attachment's name= keeps the RFC 2047 method set on it.
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_format_options_set_param_encoding_method(options, GMIME_PARAM_ENCODING_METHOD_RFC2231);
    // Attachments are read from their files during this write, so a failed read shows up here as a
    // negative count or a failed flush.
    const ssize_t written = g_mime_object_write_to_stream(GMIME_OBJECT(message), options, out);
    const int flushed = g_mime_stream_flush(out);
    g_mime_format_options_free(options);
    if (written < 0 || flushed != 0) {
        return makeError(kErrorMime, "Impossible de lire un fichier joint pendant l'envoi");
    }
    return {};
}

}  // namespace

Result<MimeMail> MimeMail::build(const MailMessage& message) {
    initGMime();
    GMimeMessage* mime = g_mime_message_new(TRUE);
    MimeMail mail(mime);  // owns it from here on
    // From here on, every early return hands back an error, and the destructor of mail frees the
    // message.
    if (Result<void> r = addMailboxes(mime, message); !r) return r.error();
    const std::string subject = headerSafe(message.subject());
    g_mime_message_set_subject(mime, subject.c_str(), "utf-8");
    // The subject is set through GMime first so the header exists, then replaced when it would
    // otherwise pass as an encoded word.
    if (looksEncoded(subject)) setRawHeader(GMIME_OBJECT(mime), "Subject", encodedWords(subject, "\n "));
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(mime, now);
    g_date_time_unref(now);
    // The Message-ID domain comes from the sender's address; see messageIdDomain.
    char* id = g_mime_utils_generate_message_id(messageIdDomain(message.sender().address).c_str());
    g_mime_message_set_message_id(mime, id);
    g_free(id);

    Result<GMimeMultipart*> body = buildBody(message);
    if (!body) return body.error();
    g_mime_message_set_mime_part(mime, GMIME_OBJECT(*body));
    // The message now holds the body, so the reference buildBody returned is released.
    g_object_unref(*body);
    return mail;
}

MimeMail& MimeMail::operator=(MimeMail&& other) noexcept {
    if (this != &other) {
        if (m_message) g_object_unref(asMessage(m_message));
        // other is left null, so its destructor releases nothing.
        m_message = std::exchange(other.m_message, nullptr);
    }
    return *this;
}

MimeMail::~MimeMail() {
    if (m_message) g_object_unref(asMessage(m_message));
}

Result<std::uint64_t> MimeMail::measure() const {
    // The null stream counts bytes without keeping them. Attachments are read in full on each
    // call.
    GRef<GMimeStream> counter(g_mime_stream_null_new());
    if (Result<void> r = writeWire(asMessage(m_message), counter.get()); !r) return r.error();
    return static_cast<std::uint64_t>(GMIME_STREAM_NULL(counter.get())->written);
}

Result<void> MimeMail::writeTo(int fd) const {
    // A pipe stream: plain write(2) calls, and a flush that does not fsync
    // (which a pipe refuses).
    GRef<GMimeStream> out(g_mime_stream_pipe_new(fd));
    // With owner FALSE, fd stays open for the caller after the stream is released.
    g_mime_stream_pipe_set_owner(GMIME_STREAM_PIPE(out.get()), FALSE);
    return writeWire(asMessage(m_message), out.get());
}

Result<std::uint64_t> writeMimeMessage(const MailMessage& message, int fd) {
    Result<MimeMail> mail = MimeMail::build(message);
    if (!mail) return mail.error();
    // fd must be seekable, because the byte count is the change of the file offset. For example,
    // start 100 and end 2148 give 2048. On a descriptor where lseek fails, start is negative and
    // an error is returned.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (Result<void> r = mail->writeTo(fd); !r) return r.error();
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || end < start) return makeError(kErrorMime, "Impossible d'écrire le courrier");
    return static_cast<std::uint64_t>(end - start);
}

}  // namespace ambrelo::mail
