/*
 * Bit flags passed to docInfoUpdated, one bit per kind of document change, plus the listener
 * interface; all sets every bit from 1 through 8192, which is 16383.
 */
#pragma once

// Bits a document listener receives with docInfoUpdated.
enum DocInfoFlag : int
{
    refresh = 1,
    notesReplaced = 2,
    trackOrder = 4,
    trackSelection = 8,
    scaleLock = 16,
    fileName = 32,
    modifiedState = 64,
    zoom = 128,
    currentPattern = 256,
    patternList = 512,
    patternProperties = 1024,
    viewMode = 2048,
    autoScroll = 4096,
    compactModifierControls = 8192,
    all = 16383
};

class DocInfoUpdateListener
{
public:
    virtual void docInfoUpdated (int flags) = 0;
    virtual ~DocInfoUpdateListener() = default;
};
