#include "wxXml2.h"

#include <mutex>
#include <vector>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stream.h>

#include "wxXml2Internal.h"

namespace talvix::xml2 {

void InitParser() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

namespace {

// No network, no DTD loading, no entity substitution; keep whitespace text
// nodes (callers rely on libxml2's default treatment of white space).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

wxString LastError(xmlParserCtxtPtr ctxt) {
    const xmlError* err = xmlCtxtGetLastError(ctxt);
    if (!err || !err->message) return "XML parse error";
    wxString msg = wxString::FromUTF8(err->message).Trim();
    return wxString::Format("line %d: %s", err->line, msg);
}

xmlDocPtr ParseMemory(const char* data, size_t size, const char* encoding, wxString* error) {
    InitParser();
    if (size > static_cast<size_t>(INT32_MAX)) {
        *error = "document too large";
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        *error = "out of memory";
        return nullptr;
    }
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data, static_cast<int>(size), nullptr, encoding, kParseOptions);
    if (!doc || !ctxt->wellFormed) {
        *error = LastError(ctxt);
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

}  // namespace
}  // namespace talvix::xml2

using talvix::xml2::DocHolder;

void* wxXml2Document::ReleaseIfSole() {
    void* doc = nullptr;
    if (m_doc && m_doc.use_count() == 1) {
        doc = m_doc->doc;
        m_doc->doc = nullptr;  // the holder frees nothing now
    }
    m_doc.reset();
    return doc;
}

bool wxXml2Document::Adopt(void* doc, wxString* error) {
    if (!doc) {
        m_doc.reset();
        if (error) *error = m_error;
        return false;
    }
    m_doc = std::make_shared<DocHolder>(static_cast<xmlDocPtr>(doc));
    m_error.clear();
    if (!GetRoot().IsOk()) {
        m_doc.reset();
        m_error = "document has no root element";
        if (error) *error = m_error;
        return false;
    }
    return true;
}

bool wxXml2Document::LoadFromBuffer(const char* data, size_t size, wxString* error) {
    return Adopt(talvix::xml2::ParseMemory(data, size, nullptr, &m_error), error);
}

bool wxXml2Document::LoadFromString(const wxString& text, wxString* error) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The text is already decoded: parse its UTF-8 form whatever the declaration says.
    return LoadFromUtf8(utf8.data(), utf8.length(), error);
}

bool wxXml2Document::LoadFromUtf8(const char* data, size_t size, wxString* error) {
    return Adopt(talvix::xml2::ParseMemory(data, size, "UTF-8", &m_error), error);
}

bool wxXml2Document::Load(const wxString& filename, wxString* error) {
    wxFFile file;
    {
        wxLogNull quiet;  // a missing file shows as a failed load, not a log box
        if (!file.Open(filename, "rb")) {
            m_doc.reset();
            m_error = "cannot open " + filename;
            if (error) *error = m_error;
            return false;
        }
    }
    std::vector<char> data;
    char chunk[65536];
    size_t n;
    while ((n = file.Read(chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
    return LoadFromBuffer(data.data(), data.size(), error);
}

bool wxXml2Document::Load(wxInputStream& stream, wxString* error) {
    std::vector<char> data;
    char chunk[65536];
    while (stream.CanRead() && !stream.Eof()) {
        stream.Read(chunk, sizeof chunk);
        const size_t n = stream.LastRead();
        if (n == 0) break;
        data.insert(data.end(), chunk, chunk + n);
    }
    return LoadFromBuffer(data.data(), data.size(), error);
}

wxXml2Node wxXml2Document::Create(const wxString& rootName) {
    talvix::xml2::InitParser();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, BAD_CAST rootName.utf8_str().data(), nullptr);
    xmlDocSetRootElement(doc, root);
    m_doc = std::make_shared<DocHolder>(doc);
    m_error.clear();
    return wxXml2Node(m_doc, root);
}

wxXml2Node wxXml2Document::GetRoot() const {
    if (!m_doc) return {};
    xmlNodePtr root = xmlDocGetRootElement(m_doc->doc);
    return root ? wxXml2Node(m_doc, root) : wxXml2Node();
}

wxString wxXml2Document::ToString(bool declaration) const {
    if (!m_doc) return {};
    if (!declaration) return GetRoot().ToString();
    xmlChar* buf = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_doc->doc, &buf, &size, "UTF-8", 0);
    talvix::xml2::XmlString owned(buf);
    return owned.str();
}

bool wxXml2Document::Save(const wxString& filename) const {
    if (!m_doc) return false;
    // utf8_str() of a temporary may point into the temporary's cache: keep the string.
    const wxString xml = ToString(true);
    const wxScopedCharBuffer text = xml.utf8_str();
    wxFFile file;
    {
        wxLogNull quiet;
        if (!file.Open(filename, "wb")) return false;
    }
    return file.Write(text.data(), text.length()) == text.length() && file.Close();
}
