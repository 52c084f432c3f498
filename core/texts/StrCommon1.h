#pragma once

// Texts 1 to 252 of the section "Common": titles, captions and answers, general commands, quantities,
// detections, FFT windows, units and the first generic words, in the order of the language file.
#define STR_COMMON_TEXTS_1(X)                                                                                \
    /* Application titles */                                                                                 \
    X(Title, "Orvex 2026")                                                                                   \
    X(TitleKx, "Orvex Kx 2026")                                                                              \
    X(TitleDV, "Data Viewer 2026")                                                                           \
    X(TitleCloud, "Orvex Cloud 2026")                                                                        \
    X(AppShort, "Orvex")                                                                                     \
    /* Captions, answers and general commands */                                                             \
    X(Warning, "Warning")                                                                                    \
    X(Error, "Error")                                                                                        \
    X(Question, "Question")                                                                                  \
    X(Info, "Info")                                                                                          \
    X(OK, "OK")                                                                                              \
    X(Cancel, "Cancel")                                                                                      \
    X(Yes, "Yes")                                                                                            \
    X(No, "No")                                                                                              \
    X(Close, "Close")                                                                                        \
    X(Apply, "Apply")                                                                                        \
    X(Ready, "Ready")                                                                                        \
    X(Ask, "Ask")                                                                                            \
    X(Confirm, "Confirm")                                                                                    \
    X(ConfirmCancel, "Remove Confirmation")                                                                  \
    X(ConfirmUndo, "Undo Confirmation")                                                                      \
    X(Confirmation, "Confirmation")                                                                          \
    X(NotConfirmed, "Not Confirmed")                                                                         \
    X(Alert, "Alert")                                                                                        \
    X(Setup, "Setup")                                                                                        \
    X(Properties, "Properties")                                                                              \
    X(New, "New")                                                                                            \
    X(Add, "Add")                                                                                            \
    X(Remove, "Remove")                                                                                      \
    X(Edit, "Edit")                                                                                          \
    X(Analyze, "Analyze")                                                                                    \
    /* Record playback, reference values and gap reference */                                                \
    X(PlayRecord_NoACChnnelsWereMeasured, "Record does not contain AC channels to play")                     \
    X(PlayRecord_SelectACChannel, "Select one of AC channels to play")                                       \
    X(ReferenceValue, "Reference")                                                                           \
    X(SetReference, "Set Reference")                                                                         \
    X(RemoveReference, "Remove Reference")                                                                   \
    X(GAP, "GAP")                                                                                            \
    X(SetGAP, "Set GAP Ref.")                                                                                \
    X(RemoveGAP, "Remove GAP Ref.")                                                                          \
    /* Database connection */                                                                                \
    X(Database, "Database")                                                                                  \
    X(Server, "Server")                                                                                      \
    X(TrustConnect, "Windows Authentication")                                                                \
    X(EncryptConnect, "Encrypt Connection")                                                                  \
    X(TructServerCert, "Trust Server Certificate")                                                           \
    X(OnlineDb, "Online Database")                                                                           \
    /* Saving, loading, images and files */                                                                  \
    X(Save, "Save")                                                                                          \
    X(Load, "Load")                                                                                          \
    X(Read, "Read")                                                                                          \
    X(SaveAs, "Save as")                                                                                     \
    X(SaveAsImage, "Save as Image")                                                                          \
    X(SaveAsTempl, "Save as Template")                                                                       \
    X(Discard, "Discard")                                                                                    \
    X(PerDistrib, "% Distribution")                                                                          \
    X(Images, "Images")                                                                                      \
    X(ImageWasNotSelected, "Image was not selected")                                                         \
    X(ImageSelect, "Select")                                                                                 \
    X(ImageRemove, "Remove")                                                                                 \
    X(Files, "Files")                                                                                        \
    /* Data, deleting and reading templates */                                                               \
    X(NoData, "No Data")                                                                                     \
    X(NoCompatibleCellsFound, "Compatible data cells NOT found.")                                            \
    X(NoDataCellsSelected, "No data cells selected!")                                                        \
    X(NoDataCellsWereFoundInSelection, "No data cells were found in selection!")                             \
    X(DeleteQuerry, "Do you really want to delete following items?")                                         \
    X(DataType, "DataType")                                                                                  \
    X(Delete, "Delete")                                                                                      \
    X(Deleted, "Deleted")                                                                                    \
    X(Refresh, "Refresh")                                                                                    \
    X(Find, "Find")                                                                                          \
    X(Deleting, "Deleting")                                                                                  \
    X(DeleteData, "Deleting data from")                                                                      \
    X(DeleteTempl, "Delete Template")                                                                        \
    X(Subtype, "Reading Template (available only for empty cell)")                                           \
    X(NoSubtype, "< No template >")                                                                          \
    /* Averaging off, FFT windows, signal component and frequency-response results */                        \
    X(Avg_Off, "Off")                                                                                        \
    X(WindowType, "Window Type")                                                                             \
    X(WindowType2, "Window Type 2")                                                                          \
    X(WT_Hanning, "Hanning")                                                                                 \
    X(WT_Rect, "Rectangular")                                                                                \
    X(WT_Transient, "Transient")                                                                             \
    X(WT_Exponential, "Exponential")                                                                         \
    X(WT_FlatTop, "Flat Top")                                                                                \
    X(Component, "Component")                                                                                \
    X(Component_ACDC, "AC+DC")                                                                               \
    X(Component_AC, "AC")                                                                                    \
    X(Component_DC, "DC")                                                                                    \
    X(FRespResult, "Result type")                                                                            \
    X(FRespResult_H1, "H1")                                                                                  \
    X(FRespResult_H2, "H2")                                                                                  \
    X(FRespResult_H3, "H3")                                                                                  \
    X(FRespResult_PAS, "PAS")                                                                                \
    /* Channels, inputs, detection, frequency ranges, density bands, rotation, peak values and phase ranges  \
     */                                                                                                      \
    X(Channel, "Channel")                                                                                    \
    X(BumpTest, "Bump Test")                                                                                 \
    X(Dimension, "Dimension")                                                                                \
    X(Hits, "Hits")                                                                                          \
    X(NegativeAveraging, "Negative Averaging")                                                               \
    X(BinaryInput, "Bin. Input")                                                                             \
    X(Input, "Input")                                                                                        \
    X(InputA, "Input A")                                                                                     \
    X(InputB, "Input B")                                                                                     \
    X(DetectType, "Detect Type")                                                                             \
    X(Detect, "Detect")                                                                                      \
    X(YAxisDetect, "Y-axis Detect")                                                                          \
    X(RMS, "RMS")                                                                                            \
    X(MAX, "Max")                                                                                            \
    X(PulsesPerRotation, "Pulses Per Rotation")                                                              \
    X(TrigLevelV, "Tacho Trig Level[V]")                                                                     \
    X(FreqRange, "Frequency Range")                                                                          \
    X(FreqRangeShort, "Freq. Range")                                                                         \
    X(MeasParams, "Measurement Parameters")                                                                  \
    X(First, "First")                                                                                        \
    X(Density_Interval, "Interval")                                                                          \
    X(Density_BandsPerInterval, "Bands Per Interval")                                                        \
    X(DurationHHMM, "Duration[HH:MM]")                                                                       \
    X(Density_Octave, "Octave")                                                                              \
    X(Density_Decade, "Decade")                                                                              \
    X(MaxRms, "Max RMS")                                                                                     \
    X(MaxZeroPeak, "Max 0-P")                                                                                \
    X(MaxPeakPeak, "Max P-P")                                                                                \
    X(RotDir, "Direction of rotation")                                                                       \
    X(RotDir_CW, "CW")                                                                                       \
    X(RotDir_CCW, "CCW")                                                                                     \
    X(PeakPeak, "P-P")                                                                                       \
    X(ZeroPeak, "0-P")                                                                                       \
    X(TruePeakPeak, "True P-P")                                                                              \
    X(TrueZeroPeak, "True 0-P")                                                                              \
    X(ScaledPeakPeak, "Scaled P-P")                                                                          \
    X(ScaledZeroPeak, "Scaled 0-P")                                                                          \
    X(MAX_LINE, "MAX Line")                                                                                  \
    X(PhaseType, "Phase Type")                                                                               \
    X(Phase_180, "<-180°, 180°>")                                                                            \
    X(Phase_360, "<0°, 360°>")                                                                               \
    X(Phase_AUTO, "<AUTO>")                                                                                  \
    X(Crest, "Crest")                                                                                        \
    X(Kurtosis, "Kurtosis")                                                                                  \
    X(AVG, "Avg")                                                                                            \
    X(DetectUndef, "< None >")                                                                               \
    /* Band limits, lengths and triggers, sampling, units and quantities, filter limits, values and common   \
     * actions */                                                                                            \
    X(BandFmin, "Fmin[%s]")                                                                                  \
    X(BandFmax, "Fmax[%s]")                                                                                  \
    X(FMin, "FMin")                                                                                          \
    X(FMax, "FMax")                                                                                          \
    X(Averages, "Avg")                                                                                       \
    X(Length_sec, "Length[s]")                                                                               \
    X(Length_trigs, "Triggers")                                                                              \
    X(TriggerControl, "Trigger Control")                                                                     \
    X(TriggerControl_Off, "Off")                                                                             \
    X(TriggerControl_On, "On")                                                                               \
    X(VornicFs, "VornicFs")                                                                                  \
    X(VornicDetect, "Detect Type")                                                                           \
    X(VornicDetect_RMS, "RMS")                                                                               \
    X(VornicDetect_PEAK, "PEAK")                                                                             \
    X(SamplingFrequencyFmt, "FS[%s]")                                                                        \
    X(Samples, "Samples")                                                                                    \
    X(FSByBandFmax, "By Band Fmax")                                                                          \
    X(Unit, "Unit")                                                                                          \
    X(Units, "Units")                                                                                        \
    X(SelUnitX, "Select unit for x axis")                                                                    \
    X(Quantity, "Quantity")                                                                                  \
    X(Acc, "Acceleration")                                                                                   \
    X(Vel, "Velocity")                                                                                       \
    X(Disp, "Displacement")                                                                                  \
    X(Curr, "Current")                                                                                       \
    X(Volt, "Voltage")                                                                                       \
    X(Freq, "Frequency")                                                                                     \
    X(Press, "Pressure")                                                                                     \
    X(Temp, "Temperature")                                                                                   \
    X(Pow, "Power")                                                                                          \
    X(EnvFmin, "Demod Fmin[%s]")                                                                             \
    X(EnvFmax, "Demod Fmax[%s]")                                                                             \
    X(VFDFmin, "VFD Fmin[%s]")                                                                               \
    X(VFDFmax, "VFD Fmax[%s]")                                                                               \
    X(DelvanFmin_Vel, "Delvan Vel Fmin[%s]")                                                                 \
    X(DelvanFmin_Acc, "Delvan Acc Fmin[%s]")                                                                 \
    X(Lines, "Lines")                                                                                        \
    X(Overlap, "Overlap")                                                                                    \
    X(Range, "Range[%s]")                                                                                    \
    X(Type, "Type")                                                                                          \
    X(Property, "Property")                                                                                  \
    X(Value, "Value")                                                                                        \
    X(NotNumberFmt, "'%s' is not a number!")                                                                 \
    X(PrevValues, "")                                                                                        \
    X(Copy, "Copy")                                                                                          \
    X(copy, "copy")                                                                                          \
    X(Move, "Move")                                                                                          \
    X(Evaluation, "Evaluating")                                                                              \
    X(Saving, "Saving")                                                                                      \
    /* Offsets, lines, families, machine and note words, readings, table words, failures, limit-pack         \
     * origins, users and faults */                                                                          \
    X(Offset, "Offset")                                                                                      \
    X(Offset_DC, "DC Offset")                                                                                \
    X(Offset_DCA, "DC Offset A")                                                                             \
    X(Offset_DCB, "DC Offset B")                                                                             \
    X(PrevDC, "Previous Data Cell")                                                                          \
    X(NextDC, "Next Data Cell")                                                                              \
    X(HideLines, "Hide lines")                                                                               \
    X(DispAllLines, "Display hidden lines")                                                                  \
    X(Display, "Display")                                                                                    \
    X(GenFamProp, "From prop.")                                                                              \
    X(NoFamFound, "No families found")                                                                       \
    X(MachineGroup, "Group")                                                                                 \
    X(NotUsed, "Not Used")                                                                                   \
    X(MachFnd_Rigid, "Rigid")                                                                                \
    X(MachFnd_Flexi, "Flexible")                                                                             \
    X(MoreThan, "More than")                                                                                 \
    X(Note, "Note")                                                                                          \
    X(Notes, "Notes")                                                                                        \
    X(UserNotes, "User Notes")                                                                               \
    X(Description, "Description")                                                                            \
    X(NumOfMP, "Number of Points")                                                                           \
    X(AOutOfB, "%s out of %s")                                                                               \
    X(Last, "Last")                                                                                          \
    X(FromTo, "From/To")                                                                                     \
    X(Measurement, "Measurement")                                                                            \
    X(MeasType, "Meas. Type")                                                                                \
    X(Reading, "Reading")                                                                                    \
    X(Readings, "Readings")                                                                                  \
    X(Inf_neg, "- inf.")                                                                                     \
    X(Inf_pos, "+ inf.")                                                                                     \
    X(BearingShape, "Bearing clearance")                                                                     \
    X(Level, "Level")                                                                                        \
    X(ShockFactor, "Shock Factor")                                                                           \
    X(Format, "Format")                                                                                      \
    X(Rows, "Rows")                                                                                          \
    X(Columns, "Columns")                                                                                    \
    X(ColumnsOrder, "Columns Order")                                                                         \
    X(Failures, "Failures")                                                                                  \
    X(Failure, "Failure")                                                                                    \
    X(DbID, "Db ID")                                                                                         \
    X(InvalidPhase, "Invalid phase")                                                                         \
    X(OrdOrFreq, "Order/Frequency")                                                                          \
    X(AlrmUndrClr, "Undercolour Alarm")                                                                      \
    X(OpenInBrowser, "Open in Browser")                                                                      \
    X(MachineImage, "Insert Image of Machine")                                                               \
    X(Static, "Static")                                                                                      \
    X(Dynamic, "Dynamic")                                                                                    \
    X(Width, "Width")                                                                                        \
    X(Height, "Height")                                                                                      \
    X(Center, "Center")                                                                                      \
    X(Never, "Never")                                                                                        \
    X(Always, "Always")                                                                                      \
    X(None2, "None")                                                                                         \
    X(ISO10816, "ISO 20816")                                                                                 \
    X(Quelm, "Quelm")                                                                                        \
    X(User, "User")                                                                                          \
    X(AnonymousUser, "Anonymous")                                                                            \
    X(Machine, "Machine")                                                                                    \
    X(Machines, "Machine(s)")                                                                                \
    X(Bearing, "Bearing")                                                                                    \
    X(Unbalance, "Unbalance")                                                                                \
    X(Looseness, "Looseness")                                                                                \
    X(Misalignment, "Misalignment")                                                                          \
    X(ReadingError, "Reading error")                                                                         \
    X(Speed, "Speed")                                                                                        \
    X(RegionSett, "Region")                                                                                  \
    X(AC, "AC")                                                                                              \
    X(DC, "DC")
