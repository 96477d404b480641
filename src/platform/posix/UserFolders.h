// The per-user base folders of the XDG rules ($XDG_DATA_HOME, $XDG_STATE_HOME, $XDG_CONFIG_HOME) with the
// home folder they fall back on. Without a home folder there is no per-user place at all: a shared one such
// as /tmp could be prepared by another local user, so the user's files are then not written.
#pragma once

#include <string>

// The value of the XDG variable when it is an absolute path, else <home folder><homeRelative> (homeRelative
// starts with "/", e.g. "/.local/share"). The home folder is $HOME when it is an absolute path, else this
// user's entry in the password database. Empty when there is none; the first such answer of the process
// says so once on standard error.
std::string XdgBaseFolder(const char* variable, const char* homeRelative);

// The rule of XdgBaseFolder on given values (any may be null): the XDG variable's value, $HOME and the
// password database's home folder. Empty when neither gives an absolute path.
std::string XdgBaseFolderFrom(const char* xdgValue, const char* home, const char* passwordHome,
                              const char* homeRelative);
