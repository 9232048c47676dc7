#include "core/files/XmlReader.h"
#include "core/files/XmlText.h"

#include <gtest/gtest.h>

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
