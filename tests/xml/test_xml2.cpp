// The XML wrapper: safe parsing, walking, building and escaping.
#include <gtest/gtest.h>

#include <string>

#include <wx/filename.h>
#include <wx/sstream.h>

#include "wxXml2.h"

namespace {

// Runs short XML literals through the wrapper and compares the names, text and attributes that
// come back. Parse serves input that has to be valid: on failure it reports the parser's message
// but still returns the document. Input that must fail, or may end either way, goes straight to
// LoadFromString. Documents and nodes are handles on a shared tree, so some tests also check what
// survives when one holder goes away.
wxXml2Document Parse(const wxString& text) {
    wxXml2Document doc;
    wxString error;
    EXPECT_TRUE(doc.LoadFromString(text, &error)) << error;
    return doc;
}

TEST(Xml2Parse, RejectsMalformedInputWithAnError) {
    const char* cases[] = {
        "",
        "not xml",
        "<a>",
        "<a></b>",
        "<a x='1' x='2'/>",
        "<a/><b/>",
        "<a>&undefined;</a>",
    };
    for (const char* text : cases) {
        wxXml2Document doc;
        wxString error;
        EXPECT_FALSE(doc.LoadFromString(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // No partial tree may be left behind; for "<a>" a recovering parser could still have
        // offered the unclosed element.
        EXPECT_FALSE(doc.GetRoot().IsOk()) << text;
    }
}

TEST(Xml2Parse, NeverReadsExternalEntitiesOrDtds) {
    const wxString secretPath = wxFileName::CreateTempFileName("xml2secret");
    {
        // The inner block closes the file before parsing, so the text is on disk and an entity
        // that was read would really bring it in.
        wxFile f(secretPath, wxFile::write);
        f.Write("TOPSECRET");
    }
    const wxString text = "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secretPath +
                          "\">]><a>&e;</a>";
    wxXml2Document doc;
    // The result is not checked, because refusing the document and leaving the entity unread are
    // both acceptable. Only the content matters.
    doc.LoadFromString(text);
    EXPECT_FALSE(doc.GetRoot().GetNodeContent().Contains("TOPSECRET"));
    wxRemoveFile(secretPath);

    // An external DTD on the network is neither fetched nor an error.
    wxXml2Document withDtd = Parse("<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a>ok</a>");
    EXPECT_EQ("ok", withDtd.GetRoot().GetNodeContent());
}

TEST(Xml2Parse, EntityExpansionBombDoesNotExpand) {
    wxString text = "<!DOCTYPE a [<!ENTITY l0 \"xxxxxxxxxx\">";
    // Each level repeats the one before ten times: l0 has 10 characters, l1 has 100, and l9 would
    // have 10 to the power of 10.
    for (int i = 1; i < 10; ++i)
        text += wxString::Format("<!ENTITY l%d \"&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;&l%d;\">", i, i - 1,
                                 i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1, i - 1);
    text += "]><a>&l9;</a>";
    wxXml2Document doc;
    doc.LoadFromString(text);
    // Either refused or left unexpanded; never ten billion characters.
    EXPECT_LT(doc.GetRoot().GetNodeContent().length(), 100000u);
}

TEST(Xml2Walk, KeepsWhitespaceTextNodesInDocumentOrder) {
    // The root has six children: the space, b, the text t, the comment, d and the final newline.
    // The x is a child of d and must not appear in this walk.
    wxXml2Document doc = Parse("<a> <b/>t<!--c--><d>x</d>\n</a>");
    std::vector<std::pair<wxXmlNodeType, wxString>> seen;
    for (wxXml2Node n = doc.GetRoot().GetChildren(); n; n = n.GetNext()) seen.emplace_back(n.GetType(), n.GetName());
    const std::vector<std::pair<wxXmlNodeType, wxString>> expected = {
        {wxXML_TEXT_NODE, ""}, {wxXML_ELEMENT_NODE, "b"},   {wxXML_TEXT_NODE, ""},
        {wxXML_COMMENT_NODE, ""}, {wxXML_ELEMENT_NODE, "d"}, {wxXML_TEXT_NODE, ""},
    };
    EXPECT_EQ(expected, seen);
    // The element steps pass over the other node types: the first skips the leading space, the
    // second skips the text and the comment between b and d.
    EXPECT_EQ("b", doc.GetRoot().GetFirstChildElement().GetName());
    EXPECT_EQ("d", doc.GetRoot().GetFirstChildElement().GetNextElement().GetName());
}

// Calls can be chained without checking each step, because an empty handle answers with further
// empty handles, empty strings or the caller's default.
TEST(Xml2Walk, EmptyHandleAnswersEmptyResults) {
    wxXml2Node none;
    EXPECT_FALSE(none.IsOk());
    EXPECT_FALSE(none.GetChildren().IsOk());
    EXPECT_FALSE(none.GetNext().IsOk());
    EXPECT_FALSE(none.GetParent().IsOk());
    EXPECT_EQ("", none.GetName());
    EXPECT_EQ("", none.GetNodeContent());
    EXPECT_EQ("dflt", none.GetPropVal("x", "dflt"));
    EXPECT_FALSE(none.AddChild("y").IsOk());
    none.AddProperty("a", "b");  // harmless
    EXPECT_EQ("", none.ToString());

    wxXml2Document empty;
    EXPECT_FALSE(empty.GetRoot().IsOk());
    EXPECT_EQ("", empty.ToString());
}

TEST(Xml2Walk, NodeKeepsItsDocumentAlive) {
    wxXml2Node node;
    {
        wxXml2Document doc = Parse("<a><b k='v'>text</b></a>");
        node = doc.GetRoot().GetFirstChildElement();
    }
    EXPECT_EQ("b", node.GetName());
    EXPECT_EQ("v", node.GetPropVal("k"));
    EXPECT_EQ("text", node.GetNodeContent());
    // The document handle went out of scope with the block above. Reaching the parent shows that
    // the node keeps the whole tree, not just its own branch.
    EXPECT_EQ("a", node.GetParent().GetName());
}

// The document is given up only while nothing else reads it: a node or copy
// that still holds it keeps it whole, and the last of them frees it.
TEST(Xml2Walk, ReleaseIfSoleLeavesSharedDocumentsToTheirHolders) {
    wxXml2Document sole = Parse("<a><b/></a>");
    // The caller now owns the raw pointer, and the emptied handle will not free it. It has to be
    // passed to TakeOwnership, as below.
    void* released = sole.ReleaseIfSole();
    ASSERT_NE(released, nullptr);
    EXPECT_FALSE(sole.IsOk());
    wxXml2Document again;
    ASSERT_TRUE(again.TakeOwnership(released));  // whole, and freed by its new owner
    EXPECT_EQ("b", again.GetRoot().GetFirstChildElement().GetName());

    wxXml2Document shared = Parse("<a><b k='v'/></a>");
    const wxXml2Node kept = shared.GetRoot().GetFirstChildElement();
    // The kept node is a second holder, so no pointer is handed out, yet the document handle still
    // gives up its share and becomes empty.
    EXPECT_EQ(shared.ReleaseIfSole(), nullptr);
    EXPECT_FALSE(shared.IsOk());
    EXPECT_EQ("v", kept.GetPropVal("k"));
    // An empty document also answers null, so null alone does not tell "shared" from "nothing
    // there".
    EXPECT_EQ(wxXml2Document().ReleaseIfSole(), nullptr);
}

TEST(Xml2Walk, AttributesAndNamespaces) {
    wxXml2Document doc = Parse("<iq type='result'><x xmlns='jabber:iq:test' n='1'>&amp;&lt;&#x4e2d;</x></iq>");
    const wxXml2Node x = doc.GetRoot().GetFirstChildElement();
    EXPECT_EQ("result", doc.GetRoot().GetPropVal("type"));
    EXPECT_EQ("jabber:iq:test", x.GetNamespace());
    // The namespace declaration can be read like an ordinary attribute, but only on the element
    // that carries it; the outer iq gives an empty string.
    EXPECT_EQ("jabber:iq:test", x.GetPropVal("xmlns"));
    EXPECT_EQ("", doc.GetRoot().GetPropVal("xmlns"));
    EXPECT_EQ("none", x.GetPropVal("missing", "none"));
    wxString value;
    // This overload reports through its return value whether the attribute exists, which a default
    // string cannot always do.
    EXPECT_FALSE(x.GetPropVal("missing", &value));
    EXPECT_TRUE(x.HasProp("n"));
    // The reference &#x4e2d; is the character U+4E2D, written in UTF-8 as the bytes e4 b8 ad.
    EXPECT_EQ(wxString::FromUTF8("&<\xe4\xb8\xad"), x.GetNodeContent());
}

TEST(Xml2Build, BuildsSerialisesAndParsesBack) {
    wxXml2Document doc;
    wxXml2Node root = doc.Create("iq");
    root.AddProperty("type", "get");
    wxXml2Node x = root.AddChild("x");
    x.SetNamespace("jabber:iq:build");
    // The text is passed in unescaped. It must come back unchanged after one round trip, so a
    // missing or a doubled escape would show up in the comparison below.
    x.AddTextChild("name", wxString::FromUTF8("a<b&\"c\" \xc3\xa9"));
    x.AddProperty("action", "list");
    EXPECT_TRUE(x.DeleteProperty("action"));
    // The second call finds nothing left to delete and says so.
    EXPECT_FALSE(x.DeleteProperty("action"));

    wxXml2Document other = Parse("<extra n='2'><y/></extra>");
    wxXml2Node copy = root.AddChild(other.GetRoot());
    EXPECT_EQ("extra", copy.GetName());

    wxXml2Document back = Parse(doc.ToString());
    const wxXml2Node bx = back.GetRoot().GetFirstChildElement();
    EXPECT_EQ("jabber:iq:build", bx.GetNamespace());
    EXPECT_EQ(wxString::FromUTF8("a<b&\"c\" \xc3\xa9"), bx.GetFirstChildElement().GetNodeContent());
    EXPECT_FALSE(bx.HasProp("action"));
    // The element taken from the other document follows x, and its attribute shows that it came
    // over with its content, not just its name.
    EXPECT_EQ("2", bx.GetNextElement().GetPropVal("n"));
    EXPECT_FALSE(doc.ToString(false).StartsWith("<?xml"));
}

TEST(Xml2File, SavesAndLoadsAFile) {
    const wxString path = wxFileName::CreateTempFileName("xml2file");
    wxXml2Document doc;
    doc.Create("root").AddTextChild("k", wxString::FromUTF8("\xe6\x96\x87"));
    ASSERT_TRUE(doc.Save(path));
    wxXml2Document back(path);
    // The root's content includes the text of its descendants, so the value is found without
    // stepping down to k.
    EXPECT_EQ(wxString::FromUTF8("\xe6\x96\x87"), back.GetRoot().GetNodeContent());
    wxRemoveFile(path);

    wxXml2Document missing;
    // The path was removed just above, so this load has to fail and leave a message.
    EXPECT_FALSE(missing.Load(path));
    EXPECT_FALSE(missing.GetLastError().empty());

    wxStringInputStream stream("<s>stream</s>");
    wxXml2Document fromStream;
    ASSERT_TRUE(fromStream.Load(stream));
    EXPECT_EQ("stream", fromStream.GetRoot().GetNodeContent());
}

TEST(Xml2Walk, SeveralAttributesInOneWalkReadAsGetPropValDoes) {
    const std::string longValue(100, 'v');
    const std::string text = "<user xmlns='urn:x' jid='a@b/r' name='O&apos;Brien &amp; &#x4e2d;' title=''"
                             " mobile='\xe4\xb8\xad\xe6\x96\x87' email='" + longValue + "' p:order='7'"
                             " xmlns:p='urn:p'/>";
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromUtf8(text.data(), text.size()));
    const wxXml2Node user = doc.GetRoot();
    EXPECT_TRUE(user.HasName("user"));
    EXPECT_FALSE(user.HasName("User"));
    // The user element has no children, so this asks an empty handle, which matches no name.
    EXPECT_FALSE(user.GetFirstChildElement().HasName("user"));
    const char* names[] = {"jid", "name", "title", "mobile", "email", "order", "missing"};
    wxString values[7];
    // Filled in beforehand to show that an attribute which is not found leaves its target
    // untouched.
    values[6] = "kept";
    user.GetPropVals({{names[0], &values[0]}, {names[1], &values[1]}, {names[2], &values[2]},
                      {names[3], &values[3]}, {names[4], &values[4]}, {names[5], &values[5]},
                      {names[6], &values[6]}});
    // Stops before "missing", where the two calls differ: GetPropVal would return "none" while the
    // slot keeps its old value. For the empty title, the default "none" proves that the attribute
    // was found and is empty.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(user.GetPropVal(names[i], "none"), values[i]) << names[i];
    EXPECT_EQ("kept", values[6]);  // a missing attribute leaves the value alone
    EXPECT_EQ(wxString::FromUTF8("O'Brien & \xe4\xb8\xad"), values[1]);
    EXPECT_EQ(wxString::FromUTF8("\xe4\xb8\xad\xe6\x96\x87"), values[3]);
    EXPECT_EQ(wxString(longValue), values[4]);
    // The attribute is written p:order but is found by its local name, without the prefix.
    EXPECT_EQ("7", values[5]);
}

TEST(Xml2Parse, DecodedTextIgnoresItsEncodingDeclaration) {
    // The text is already Unicode; a GBK declaration must not re-decode it.
    wxXml2Document doc = Parse(wxString::FromUTF8("<?xml version='1.0' encoding='GBK'?><a>\xe4\xb8\xad\xe6\x96\x87</a>"));
    // Decoded as GBK, the same six bytes would give different characters.
    EXPECT_EQ(wxString::FromUTF8("\xe4\xb8\xad\xe6\x96\x87"), doc.GetRoot().GetNodeContent());
}

TEST(Xml2Escape, EscapesSpecialsAndDropsCharactersXmlForbids) {
    struct Case {
        wxString in;
        wxString out;
    };
    // Tab, line feed and carriage return stay, while other control characters, U+FFFE and U+FFFF
    // disappear. The single quote is left as it is, so escaped text fits an attribute only between
    // double quotes.
    const Case cases[] = {
        {"plain", "plain"},
        {"a&b", "a&amp;b"},
        {"<tag>", "&lt;tag&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it's"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {wxString("nul") + wxUniChar(0) + "x", "nulx"},
        {wxString("bell") + wxUniChar(7) + wxUniChar(0x1F), "bell"},
        {wxString("ff") + wxUniChar(0xFFFE) + wxUniChar(0xFFFF), "ff"},
        {wxString::FromUTF8("\xe4\xb8\xad\xf0\x9f\x98\x80"), wxString::FromUTF8("\xe4\xb8\xad\xf0\x9f\x98\x80")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, wxXml2Escape(c.in)) << c.in;

    // Whatever goes in, the escaped text parses inside an element and reads back.
    wxString hostile;
    for (int c = 1; c < 0x80; ++c) hostile += wxUniChar(c);
    wxXml2Document doc = Parse("<a>" + wxXml2Escape(hostile) + "</a>");
    wxXml2Document attr = Parse("<a v=\"" + wxXml2Escape(hostile) + "\"/>");
    // The expected run goes from 0x21 to 0x40 and takes in the double quote, ampersand and angle
    // brackets. The whole string could not be compared, because escaping drops control characters
    // and the parser normalises line ends and attribute whitespace.
    EXPECT_TRUE(doc.GetRoot().GetNodeContent().Contains("!\"#$%&'()*+,-./0123456789:;<=>?@"));
    EXPECT_TRUE(attr.GetRoot().GetPropVal("v").Contains("!\"#$%&'()*+,-./0123456789:;<=>?@"));
}

}  // namespace
