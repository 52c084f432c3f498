/*
 * Keeps the entry names and English texts of the section in one macro list that is expanded twice:
 * with ORVEX_STR_MEMBER in the class body and with ORVEX_STR_ADD in AddTexts. A text is therefore
 * added, renamed or removed in the list alone, and both expansions stay in step. The constructor
 * names the section to CStrSection and then calls AddTexts. Code elsewhere reaches the texts
 * through the one global object.
 */
#pragma once

#include "core/StrSection.h"

// "strTremory": texts of the video vibration visualisation, in the order of the language file.
// clang-format off
#define STR_TREMORY_TEXTS(X) \
    X(Tremory, "Vibrations Visualization") \
    X(InputFile, "Input File") \
    X(OutputFile, "Output File") \
    X(Start, "Start") \
    X(OpenInDefPlayer, "Open in Default Player") \
    X(Instruction, "Select input video file. \nWhen the video is playing, you can stop it with a mouse click.") \
    X(InstructionDrag, "Select input video file or drag&&drop file here. \nWhen the video is playing, you can stop it with a mouse click.") \
    X(Complete, "Complete") \
    X(OutFileExistDel, "Output file already exists. Do you really want to overwrite it?") \
    X(DeleteFileFailed, "Failed to delete file.") \
    X(CalcTremory, "Calculation") \
    X(CalcTremoryDone, "The calculation of the vibration visualization was successful.") \
    X(CalcAbort, "The calculation was aborted.") \
    X(Completed, "Completed") \
    X(FailOpenFile, "Failed to open file.") \
    X(TryOpen4KIn32Bit, "You are trying to open a 4K video in the 32 bit version of Orvex. For videos with this resolution, we recommend using the 64-bit version, otherwise the process may be interrupted due to lack of memory. \n\nDo you wish to run the 64 bit version of Orvex ?") \
    X(FailedOpen64BitOrvex, "Failed to open 64bit version of Orvex.") \
    X(DownloadFFmpeg, "Downloading FFmpeg") \
    X(FFmpegNotFoundDownload, "FFmpeg not found. FFmpeg plugin is required to run Vibration Visualization. \n\nCan you download it into Orvex?") \
    X(RunDemo, "Run Demo") \
    X(Color, "Color") \
    X(Colored, "RGB Color") \
    X(Grayscale, "Grayscale") \
    X(Mode, "Mode") \
    X(ModeDiff, "Frames Diff") \
    X(ModeMax, "Max Diff") \
    X(Advanced, "Advanced Settings") \
    X(MainFreq, "Main Freq.") \
    X(PossibleFreq, "Posbl. Freq.") \
    X(FreqDetecRes, "Detected Frequencies") \
    X(NoFreqDetAreaSet, "The frequency detection area has not been set. \n\nDo you wish to proceed without frequency detection?") \
    X(PeakNotFound, "Frequency peak not found") \
    X(LowFrameCount, "Low frame count in video selection") \
    X(LowRes, "Low video resolution") \
    X(FreqDetec, "Frequency detection") \
    X(Crop, "Visualization area selection") \
    X(Stabilization, "Stabilization") \
    X(FreqDetTooltip, "Frequency detection is used to extract the frequency from the video. Select the point around which you want to detect the frequency.\n\nTo select the point, press Ctrl and press the left mouse button.") \
    X(CropTooltip, "A specified area is cut from the input video and visualizations are performed only for this area.\n\nTo select the area, press Ctrl+Shift, left-click, move the mouse and release.") \
    X(StabTooltip, "Stabilization is used to calm a shaky video. You can use up to 4 points for stabilization, but it is always recommended to choose one first. Multi-point stabilization may give worse results in some cases.\n\nTo select stabilization points, press Shift and click the left mouse button.") \
    X(FreqDetModeInfo, "Frequency detection mode\nClick at the location where you want to know frequencies") \
    X(CropModeInfo, "Crop mode\nSpecify a rectangle to crop the video") \
    X(StabModeInfo, "Stabilization mode\nSelect one to four stable points in the video")
// clang-format on

class strTremory : public CStrSection {
public:
    strTremory();

    // The list is a single logical line joined by backslashes, so a line comment between two
    // entries would swallow the entries after it, and a missing backslash would end the list
    // early. In InstructionDrag the doubled ampersand is for Qt widgets that treat a single one as
    // a shortcut mark: "drag&&drop" is shown there as "drag&drop".
    STR_TREMORY_TEXTS(ORVEX_STR_MEMBER)

private:
    // Has to be called from this class's constructor body: the members that the list declares are
    // not yet constructed while CStrSection's own constructor runs.
    void AddTexts();
};

// Defined at namespace scope in the source file. The order of such initializations across source
// files is not fixed, so a static initializer elsewhere must not read texts from it.
extern strTremory g_strTremory;
