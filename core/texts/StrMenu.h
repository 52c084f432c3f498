#pragma once

#include "core/StrSection.h"

// "Menu": the texts of ribbon labels and captions of the main frame, in the order of the language file.
// clang-format off
#define STRMENU_TEXTS(X)                                                                                     \
    X(Tree, "Tree")                                                                                          \
    X(Tree_New, "New")                                                                                       \
    X(Tree_SqLite, "SqLite")                                                                                 \
    X(Tree_MSSqlServer, "MS Sql Server")                                                                     \
    X(Tree_Open, "Open")                                                                                     \
    X(Tree_Close, "Close")                                                                                   \
    X(Tree_OpenAll, "Expand All")                                                                            \
    X(Tree_CloseAll, "Collapse All")                                                                         \
    X(Tree_OpenThisItem, "Expand item")                                                                      \
    X(Tree_CloseThisItem, "Collapse item")                                                                   \
    X(Items, "Items")                                                                                        \
    X(Items_TreeItem, "Add")                                                                                 \
    X(Items_MeasPoint, "Point")                                                                              \
    X(Items_MP1, "1D")                                                                                       \
    X(Items_MP2, "2D")                                                                                       \
    X(Items_MP3, "3D")                                                                                       \
    X(Items_DataCell, "Add Data Cell")                                                                       \
    X(Items_Delete, "Delete")                                                                                \
    X(Items_Properties, "Properties")                                                                        \
    X(Items_EditData, "Edit Data")                                                                           \
    X(Items_Filtration, "Filter")                                                                            \
    X(Items_SetSpeed, "Set Speed")                                                                           \
    X(Items_MachineReport, "Machine Report")                                                                 \
    X(SelectByRoute, "Select by Route")                                                                      \
    X(Edit, "Edit")                                                                                          \
    X(Edit_Copy, "Copy")                                                                                     \
    X(Edit_Cut, "Cut")                                                                                       \
    X(Edit_Paste, "Paste")                                                                                   \
    X(TreeWindow, "Tree Window")                                                                             \
    X(Setup, "Setting")                                                                                      \
    X(Sensors, "Sensors")                                                                                    \
    X(Bearings, "Bearings")                                                                                  \
    X(Alerts, "Alarms")                                                                                      \
    X(Fastview, "Preview")                                                                                   \
    X(Notes, "Notes")                                                                                        \
    X(History, "Data List")                                                                                  \
    X(Templates, "Templates")                                                                                \
    X(Failures, "Failures")                                                                                  \
    X(AdditInfo, "Extended")                                                                                 \
    X(MultiGraph, "Create Multigraph")                                                                       \
    X(NextMachine, "Next Machine")                                                                           \
    X(NextMeasPoint, "Next Point")                                                                           \
    X(AutoGenItmSum, "Summary")                                                                              \
    X(ResetViewParam, "Reset User Graph Settings")                                                           \
    X(Selection, "Selection")                                                                                \
    X(SaveSelection, "Save Selection")                                                                       \
    X(UseSelection, "Use Selection")                                                                         \
    X(ManageSelection, "Manage Selections")                                                                  \
    X(Graph, "Graph")                                                                                        \
    X(ZoomDialog, "Zoom")                                                                                    \
    X(CursorAlign, "Lock")                                                                                   \
    X(TimeAlign, "Align")                                                                                    \
    X(ViewUnit, "Y-Unit")                                                                                    \
    X(Graphs, "Graphs")                                                                                      \
    X(Graphs_Cascade, "Cascade")                                                                             \
    X(Graphs_Deploy, "Tile")                                                                                 \
    X(Graphs_Tile, "Tile")                                                                                   \
    X(Graphs_Horizontal, "Tile Horizontal")                                                                  \
    X(Graphs_Vertical, "Tile Vertical")                                                                      \
    X(Graph_Marks, "Labels")                                                                                 \
    X(Graph_ShowMarks, "Display User")                                                                       \
    X(Graph_ChangeLayer, "Change Group")                                                                     \
    X(Graph_ScrollLine, "Scroll Lines")                                                                      \
    X(Graph_AddCursorMarks, "Add to Cursor")                                                                 \
    X(Setup_XUnit, "X-Unit")                                                                                 \
    X(Setup_XUnitCPM, "CPM")                                                                                 \
    X(Setup_XUnitRPM, "RPM")                                                                                 \
    X(Setup_XUnitCPS, "CPS")                                                                                 \
    X(Setup_XUnitHZ, "Hz")                                                                                   \
    X(Setup_XUnitMS, "Orders")                                                                               \
    X(Quantity, "Quantity")                                                                                  \
    X(Acc, "Acceleration")                                                                                   \
    X(Vel, "Velocity")                                                                                       \
    X(Disp, "Displacement")                                                                                  \
    X(Set1X, "Enter Speed")                                                                                  \
    X(LocatePeak, "Locate Peak")                                                                             \
    X(FindHarm, "Find Harm")                                                                                 \
    X(FindSidebands, "Find Sideb")                                                                           \
    X(AddSpecCursor, "Spec. Cursors")                                                                        \
    X(AddSpecCursor_Add, "AddSpecCursor_Add")                                                                \
    X(AddSpecCursor_Switch, "Switch")                                                                        \
    X(AddSpecCursor_Remove, "Remove")                                                                        \
    X(Sound, "Sound")                                                                                        \
    X(Sound_Play, "Play")                                                                                    \
    X(Sound_Stop, "Stop")                                                                                    \
    X(Sound_Loop, "Loop")                                                                                    \
    X(SoundPlayer, "Player")                                                                                 \
    X(Toolbar_Page, "Report")                                                                                \
    X(Page_New, "New")                                                                                       \
    X(Page_Open, "Page_Open")                                                                                \
    X(Page_Close, "Page_Close")                                                                              \
    X(Page_Delete, "Delete")                                                                                 \
    X(Page_Print, "Print")                                                                                   \
    X(Page_Save, "Save")                                                                                     \
    X(Page_SaveAs, "Save as Report")                                                                         \
    X(Page_SaveAll, "Save All as Report")                                                                    \
    X(Page_SaveAsTemplate, "Save as Template")                                                               \
    X(Page_Expand, "Expand")                                                                                 \
    X(Page_Rename, "Rename")                                                                                 \
    X(Page_Add, "Page_Add")                                                                                  \
    X(Page_EditBox, "Text")                                                                                  \
    X(Page_TimeBox, "Time")                                                                                  \
    X(Page_Image, "Image")                                                                                   \
    X(Page_Report, "Report")                                                                                 \
    X(Page_Rep_Structure, "Structure")                                                                       \
    X(Page_Rep_Alarm, "Alarms")                                                                              \
    X(Page_Rep_LastMeas, "Last Measurements")                                                                \
    X(Page_Rep_Basic, "Basic")                                                                               \
    X(Page_Rep_Basic_CSV, "Basic -> TXT")                                                                    \
    X(Page_Rep_Statistics, "Statistics")                                                                     \
    X(Page_Rep_Delvan, "Failures")                                                                           \
    X(Page_Rep_Pure_Delvan, "Delvan")                                                                        \
    X(Page_Rep_LastMeasMach, "Last Monitored Machines")                                                      \
    X(Page_Rep_GenRep, "Predefined Reports")                                                                 \
    X(Page_Rep_MissedMeasurements, "Missed Readings")                                                        \
    X(Page_Rep_SpecPeak, "Spec. Peaks")                                                                      \
    X(Page_Rep_ChnMachine, "Machine Report")                                                                 \
    X(Page_Rep_Bands, "Bands Report")                                                                        \
    X(Page_Rep_MachRepOpen, "Page_Rep_MachRepOpen")                                                          \
    X(Page_Rep_MachRepView, "View")                                                                          \
    X(Instrument, "Instrument")                                                                              \
    X(Data, "Data")                                                                                          \
    X(Data_Send, "Send")                                                                                     \
    X(Data_Receive, "Receive")                                                                               \
    X(Data_StoreToTree, "Store To Tree")                                                                     \
    X(Instrument_Select, "Select")                                                                           \
    X(Graph_AutoScale, "Auto Scale")                                                                         \
    X(Graph_CursorType, "Type")                                                                              \
    X(Graph_GraphType, "Graph Type")                                                                         \
    X(Graphs_TrendLimits, "Trend Limits")                                                                    \
    X(BandView, "Band View")                                                                                 \
    X(DataSelection, "Data Selection")                                                                       \
    X(MinMaxGraph, "Min/Max Graph")                                                                          \
    X(SetAsReference, "Set as Reference")                                                                    \
    X(ViewReference, "View Reference")                                                                       \
    X(Route, "Route")                                                                                        \
    X(Route_New, "New")                                                                                      \
    X(Route_Delete, "Delete")                                                                                \
    X(Route_Rename, "Rename")                                                                                \
    X(Route_DeleteItems, "Delete Items")                                                                     \
    X(Route_GenQrCode, "Gen. QR Code")                                                                       \
    X(Route_ShowAltName, "Alt. Name")                                                                        \
    X(Route_ShowOrigName, "Orig. Name")                                                                      \
    X(Tools, "Tools")                                                                                        \
    X(Fonts, "Fonts")                                                                                        \
    X(Font_DataCell, "Data Cell")                                                                            \
    X(Font_TreeItem, "Tree Item")                                                                            \
    X(Settings, "Globals")                                                                                   \
    X(Info, "About")                                                                                         \
    X(Shortcut, "Shortcuts")                                                                                 \
    X(Manage, "Manage")                                                                                      \
    X(Backup, "Backup")                                                                                      \
    X(Backup_Backup, "Backup")                                                                               \
    X(Backup_Restore, "Restore")                                                                             \
    X(Manage_Tree, "Manage_Tree")                                                                            \
    X(Tree_Export, "Export")                                                                                 \
    X(Tree_Delete, "Delete")                                                                                 \
    X(Tree_Synchronize, "Synchronize")                                                                       \
    X(Tree_TimeIntervalExport, "Time Interval Export")                                                       \
    X(Tree_Copy, "Copy")                                                                                     \
    X(Tree_ReduceData, "Reduce Data")                                                                        \
    X(Tree_BitCompress, "Bit Compression")                                                                   \
    X(Tree_StaticDBExport, "DB export stat. data")                                                           \
    X(Tree_Kx_ReduceData, "Online Data Reduction")                                                           \
    X(Icons, "Icons")                                                                                        \
    X(DisplayIcons, "Icons")                                                                                 \
    X(SettingIcons, "Icons")                                                                                 \
    X(TabCptHelp, "Help")                                                                                    \
    X(SecCptHelp, "Help")                                                                                    \
    X(BtnCptAbout, "About")                                                                                  \
    X(BtnCptHelp, "Help")                                                                                    \
    X(BtnCptUpdate, "Update")                                                                                \
    X(Online, "Online")                                                                                      \
    X(Auto, "Auto")                                                                                          \
    X(Manual, "Manual")                                                                                      \
    X(DataCollect, "Data Collection")                                                                        \
    X(ViewActual, "Current")                                                                                 \
    X(DbSizeCalc, "DB Size Calc")                                                                            \
    X(QuelmCloud, "Quelm Cloud")                                                                             \
    X(Tremory, "Tremory")                                                                                    \
    X(Pellan, "Pellan")                                                                                      \
    X(Pellan_Advisor, "Advisor")                                                                             \
    X(Pellan_Chat, "Chat")                                                                                   \
    X(Pellan_CreateMachines, "Create Machines")
// clang-format on

class strMenu : public CStrSection {
public:
    strMenu();

    STRMENU_TEXTS(ORVEX_STR_MEMBER)
};

extern strMenu g_strMenu;
