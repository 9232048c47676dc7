/*
 * Checks that a freshly built document does not report itself modified.
 */
#include "core/TrevantDocument.h"

#include <gtest/gtest.h>

TEST (Smoke, DocumentBuilds)
{
    TrevantDocument document;
    EXPECT_FALSE (document.isModified());
}
