#include "core/files/ReadTree.h"
#include "core/files/XmlReader.h"
#include "core/files/XmlText.h"

#include <gtest/gtest.h>

#include <string>

TEST (XmlReader, ReadsWhatJuceWritesBackToTheSameText)
{
    juce::XmlElement root ("Tolvane");
    root.setAttribute ("bpm", 120.0);
    root.setAttribute ("name", "a \"quoted\" <tag> & 'apostrophe'\ttab\r\nnew line \xc3\xa9");
    root.createNewChildElement ("Memo")->addTextElement ("line one\r\nline <two> & three");
    auto* patterns = root.createNewChildElement ("Patterns");
    for (int i = 0; i < 3; ++i)
        patterns->createNewChildElement ("Pattern")->setAttribute ("index", i);
    root.createNewChildElement ("Empty");

    const auto text = XmlText::toText (root);
    auto parsed = XmlReader::parse (text);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (XmlText::toText (*parsed), text);
    EXPECT_TRUE (parsed->isEquivalentTo (&root, false));
}

TEST (XmlReader, WellFormedDocuments)
{
    const char* accepted[] = {
        "<a/>",
        "<?xml version=\"1.0\"?>\n<!-- c --><a x='1' y = \"2\" ><b/><!-- in --><?pi x?></a>\n<!-- end -->",
        "<a>text &amp; more &#65;&#x42;</a>",
        "<a><![CDATA[<raw> & ]]></a>",
        "<ns:a xmlns:ns='u'><ns:b/></ns:a>",
        "\xef\xbb\xbf<a/>",
    };

    for (auto* text : accepted)
        EXPECT_NE (XmlReader::parse (juce::String::fromUTF8 (text)), nullptr) << text;

    auto element = XmlReader::parse ("<a>text &amp; more &#65;&#x42;<![CDATA[<c>]]></a>");
    EXPECT_EQ (element->getAllSubText(), "text & more AB<c>");
}

// Text of whitespace alone is layout, but in the elements named as elements of text (letter case
// ignored): there it is content, as written or as references, around CDATA and comments.
TEST (XmlReader, WhitespaceIsContentInTheElementsOfText)
{
    struct Case
    {
        const char* text;
        const char* memo;       // the text of the root's first child
        int rootChildren;       // texts included
    };

    const Case cases[] = {
        { "<a>\r\n  <Memo>   </Memo>\r\n</a>", "   ", 1 },
        { "<a><memo>&#9;\r\n</memo></a>", "\t\r\n", 1 },
        { "<a><MEMO> <!-- c --> <![CDATA[x]]>\t</MEMO></a>", "  x\t", 1 },
        { "<a><Other>   </Other>\r\n  <Memo/></a>", "", 2 },
        { "<a>   </a>", nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto tree = XmlReader::parseTree (c.text, nullptr, XmlReader::noTreeLimit, "Memo");
        ASSERT_NE (tree, nullptr);
        auto* root = tree->getRoot();
        EXPECT_EQ (root->getNumChildElements(), c.rootChildren);

        if (c.memo != nullptr)
            EXPECT_EQ (root->getChildElement (0)->getAllSubText(), c.memo);
    }
}

TEST (XmlReader, RefusesWhatIsNotWellFormed)
{
    const char* refused[] = {
        "", "   ", "not xml", "<a>", "<a></b>", "<a><b></a></b>", "<a x=1/>", "<a x='1/>", "<a x='<'/>",
        "<a x='1' x='2'/>", "<a/><b/>", "<a/>trailing", "<a>&unknown;</a>", "<a>&#0;</a>", "<a>&#xD800;</a>",
        "<a>&#99999999999;</a>", "<a>&amp</a>", "<!DOCTYPE a><a/>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>", "<a><!ENTITY x 'y'></a>",
        "<a><!-- open </a>", "<a><![CDATA[ open </a>", "<a><?pi </a>", "<1a/>", "<a b/>", "<a/ >", "< a/>",
        "<a x='1'y='2'/>",
        // Once kept another XML reader busy forever.
        "<Tolvane xmlver=\"1\"><Parameter defaultVelocity=\"0.5\" centreNoteNo=\"48\" fixedChannelOnImport=\"1><\n/6\"Foo "
        "a=\"<?xml version=\"1.5\" encoding=\"UTF-8\"?>1\n\n<Tolv\"a/>",
    };

    for (auto* text : refused)
    {
        juce::String error;
        EXPECT_EQ (XmlReader::parse (text, &error), nullptr) << text;
        EXPECT_TRUE (error.isNotEmpty()) << text;
    }
}

TEST (XmlReader, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    };

    EXPECT_NE (XmlReader::parse (nested (XmlReader::maxDepth)), nullptr);
    EXPECT_EQ (XmlReader::parse (nested (XmlReader::maxDepth + 1)), nullptr);
    EXPECT_EQ (XmlReader::parse (juce::String::repeatedString ("<a>", 200000)), nullptr);
}

// The tree a song is read into, apart from the heap, holds what JUCE's tree of the same text
// holds, mended bytes and all, and refuses what that refuses, for the same reason.
TEST (XmlReader, TheTreeApartHoldsWhatJucesTreeHolds)
{
    const std::string accepted[] = {
        "<a/>",
        "<?xml version=\"1.0\"?>\n<!-- c --><a x='1' y = \"2\" ><b/><!-- in --><?pi x?></a>\n<!-- end -->",
        "<a>text &amp; more &#65;&#x42;<![CDATA[<c>]]></a>",
        "<a n='&lt;&#000000000065;&quot;'>  <b/>\n  <c>in c</c> after <d e=''/></a>",
        "<ns:a xmlns:ns='u'><ns:b/></ns:a>",
        "\xef\xbb\xbf<a/>",
        // Bytes that are no UTF-8, in a name, a value and a text: mended alike.
        "<a n='x\xed\xa0\x80y' m='x\xc0\x80y\xc1\x81z'>t\xed\xa0\x80\xed\xb0\x80u</a>",
        "<a\xc0\x80 v='1'/>",
    };

    for (const auto& text : accepted)
    {
        SCOPED_TRACE (text);
        const auto juceTree = XmlReader::parse (text.data(), text.size());
        const auto tree = XmlReader::parseTree (text.data(), text.size());
        ASSERT_NE (juceTree, nullptr);
        ASSERT_NE (tree, nullptr);

        const auto& root = *tree->getRoot();
        size_t heapBytes = 0;
        const auto made = root.toXmlElement (true, &heapBytes);
        EXPECT_TRUE (made->isEquivalentTo (juceTree.get(), false));
        EXPECT_EQ (XmlText::toText (*made), XmlText::toText (*juceTree));
        EXPECT_GT (heapBytes, 0u);
        EXPECT_EQ (root.getAllSubText(), juceTree->getAllSubText());
        EXPECT_EQ (root.getNumChildElements(), juceTree->getNumChildElements());

        // Without what it holds: the element's own attributes only.
        const auto alone = root.toXmlElement (false);
        EXPECT_EQ (alone->getNumChildElements(), 0);
        EXPECT_EQ (alone->getNumAttributes(), juceTree->getNumAttributes());

        for (int i = 0; i < juceTree->getNumAttributes(); ++i)
        {
            const auto name = juceTree->getAttributeName (i);
            EXPECT_EQ (root.getStringAttribute (name), juceTree->getAttributeValue (i));
            EXPECT_TRUE (root.hasAttribute (name));
        }

        EXPECT_FALSE (root.hasAttribute ("absent"));
    }

    const std::string refused[] = { "", "<a>", "<a></b>", "<a x='1' x='2'/>", "<a>&unknown;</a>", "<!DOCTYPE a><a/>",
                                    std::string (300, '<') };

    for (const auto& text : refused)
    {
        SCOPED_TRACE (text);
        juce::String juceError, treeError;
        EXPECT_EQ (XmlReader::parse (text.data(), text.size(), &juceError), nullptr);
        EXPECT_EQ (XmlReader::parseTree (text.data(), text.size(), &treeError), nullptr);
        EXPECT_EQ (treeError, juceError);
    }

    // Its memory is counted as JUCE's tree would take it: the same budget refuses the same text.
    const auto many = "<a>" + juce::String::repeatedString ("<b c='d'/>", 10000) + "</a>";
    juce::String juceError, treeError;
    EXPECT_EQ (XmlReader::parse (many, &juceError, 100000), nullptr);
    EXPECT_EQ (XmlReader::parseTree (many, &treeError, 100000), nullptr);
    EXPECT_EQ (juceError, XmlReader::treeTooLarge);
    EXPECT_EQ (treeError, XmlReader::treeTooLarge);
    EXPECT_NE (XmlReader::parseTree (many, nullptr, 10000000), nullptr);
}

// A tree larger than the first block of its memory takes more of them, each element still
// where the reader put it.
TEST (XmlReader, ALargeTreeApartKeepsEveryElement)
{
    constexpr int count = 50000;
    std::string text ("<a>");
    for (int i = 0; i < count; ++i)
        text += "<b i='" + std::to_string (i) + "'>" + std::string ((size_t) (i % 50), 'x') + "</b>";
    text += "</a>";

    const auto tree = XmlReader::parseTree (text.data(), text.size());
    ASSERT_NE (tree, nullptr);
    int i = 0;

    for (auto* child : tree->getRoot()->getChildIterator())
    {
        ASSERT_EQ (XmlText::getInt (*child, "i", -1), i);
        ASSERT_EQ (child->getAllSubText().length(), i % 50);
        ++i;
    }

    EXPECT_EQ (i, count);
}

// The file chooser reads the root's tag from a file's start: bytes there that are no UTF-8
// (which the reader mends) are passed over, never copied past a string's end.
TEST (XmlReader, TheRootTagOfAFileWithBytesThatAreNoUtf8)
{
    const std::string starts[] = {
        "<Tolvane on=\"1\"><Memo>a\xed\xa0\x80" "b\xc0\x80" "c</Memo>",
        "<!-- \xed\xa0\x80\xed\xb0\x80 \xc1\x81 --><Tolvane name='\xff\xfe x'>",
        "\xef\xbb\xbf<?xml version='1.0'?>\n<Tolvane n='\xc0\x80\xc0\x80\xc0\x80'><Memo>\xe0\x80\xaf</Memo>",
    };

    for (const auto& start : starts)
    {
        SCOPED_TRACE (start);
        juce::TemporaryFile file (".sng");
        auto text = start;
        for (int i = 0; i < 600; ++i)
            text += "\xed\xa0\x80\xc0\x80x";
        ASSERT_TRUE (file.getFile().replaceWithData (text.data(), text.size()));
        EXPECT_EQ (XmlText::readRootTagName (file.getFile()), "Tolvane");
    }
}
