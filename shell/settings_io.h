// Loading the program's settings into App at start-up and the exit sequence that writes them back,
// releases what App holds and ends the message loop. The typed readers and writers of the settings
// store are in shell/settings.h; the bookmark list's own reading and writing in index/bookmarks.h.
#pragma once

#include <cstdint>

// Reads every value of the program key into App (defaults for missing values), writes "Program
// Path", loads the index bitmaps and the bookmarks, and installs SaveAndQuit's steps as the
// program's exit sequence. Called once at start-up, before the lesson is chosen.
void LoadSettings();
// The exit sequence: writes the settings (the view's first line as "LastPosition", the main
// window's size), releases the bitmaps, the view and the bookmarks, and posts the quit message.
// When the settings file cannot be written, or a damaged one was kept aside, it says so on
// standard error and, while the main window is still there, in a message box.
// Runs at most once per run however many paths reach it, and not at all before LoadSettings; the
// settings file is written before it returns.
void SaveAndQuit();

// When the settings file could not be read whole: keeps it aside at once and says so, on standard
// error and in a message box over the main window (App.MainWindow, which must be up). The exit
// sequence then replaces the file without keeping or reporting it again. Nothing when it was whole;
// a copy that cannot be made now is tried and reported by the exit sequence.
void ReportDamagedSettings();

// For a run that must leave no trace (timing start-up): drops what was written since the settings
// were read ("Program Path"), and makes the exit sequence release what App holds and end the
// message loop without writing anything.
void DiscardSettingsAtExit();

// The main window's size when the program last ended, from "WindowWidth" and "WindowHeight";
// 0 x 0 when none was kept.
void ReadWindowSize(int32_t* width, int32_t* height);
