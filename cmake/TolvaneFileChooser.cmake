# JUCE 7.0.5's file browser keeps what was chosen when the highlight moves to something it cannot
# choose: in a chooser of files whose name box only shows the choice (several files may be
# chosen), a click on a folder, or entering another folder, leaves the files chosen before in the
# box, and Open takes them from the folder left behind. A folder highlighted alone leaves Open
# disabled, so Open cannot enter it either. The copies below choose exactly what the highlight
# holds that can be chosen (nothing, when that is nothing), and Open with a folder highlighted and
# nothing chosen enters the folder, as a double click does.
# A JUCE without the fault is compiled as it is (cmake/TolvaneJucePatch.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")
set(tolvane_filebrowser_dir "${JUCE_MODULES_DIR}/juce_gui_basics/filebrowser")

tolvane_patch_juce_file(tolvane_browser_text "${tolvane_filebrowser_dir}/juce_FileBrowserComponent.cpp"
    "A file chooser's choice follows its highlight"
    [=[
    if (newFilenames.size() > 0)
        filenameBox.setText (newFilenames.joinIntoString (", "), false);

    sendListenerChangeMessage();
]=] [=[
    if (newFilenames.size() > 0)
    {
        filenameBox.setText (newFilenames.joinIntoString (", "), false);
    }
    else if (filenameBox.isReadOnly())
    {
        chosenFiles.clear();
        filenameBox.setText ({}, false);
    }

    sendListenerChangeMessage();
]=])

tolvane_patch_juce_file(tolvane_chooser_box_text "${tolvane_filebrowser_dir}/juce_FileChooserDialogBox.cpp"
    "A file chooser's choice follows its highlight"
    [=[
    content->okButton.setEnabled (content->chooserComponent.currentFileIsValid());
]=] [=[
    content->okButton.setEnabled (content->chooserComponent.currentFileIsValid()
                                   || content->chooserComponent.getHighlightedFile().isDirectory());
]=]
    [=[
void FileChooserDialogBox::okButtonPressed()
{
]=] [=[
void FileChooserDialogBox::okButtonPressed()
{
    if (! content->chooserComponent.currentFileIsValid()
         && content->chooserComponent.getHighlightedFile().isDirectory())
    {
        content->chooserComponent.setRoot (content->chooserComponent.getHighlightedFile());
        return;
    }

]=])

if(tolvane_browser_text AND tolvane_chooser_box_text)
    tolvane_use_juce_copy(juce_gui_basics "filebrowser/juce_FileBrowserComponent.cpp" "${tolvane_browser_text}")
    tolvane_use_juce_copy(juce_gui_basics "filebrowser/juce_FileChooserDialogBox.cpp" "${tolvane_chooser_box_text}")
endif()
