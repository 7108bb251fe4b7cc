// The main client library: start-up, main window, login and their neighbours.
// Its classes live in the sub-folders (shell, panels, control, ...).
