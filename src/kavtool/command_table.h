// kavtool's sub-commands in one table: the forms of each command line, what
// the help says of them and what runs them. The help, the usage of every
// mistake and the list of sub-commands are made from it, so a sub-command
// shows in all of them once it is here, in the user's language.
#pragma once

#include <QString>
#include <QStringList>
#include <span>

struct KavtoolForm {
    const char* command;   // the sub-command: "mod", "x", "import", …
    const char* verb;      // the word after it that picks this form ("dump"), or null
    const char* synopsis;  // the command line after "kavtool "; "\n" starts a continuation line
    const char* what;      // what it does, in the help (context "kavtool"); "\n" breaks the line
    // Runs the form, argv[0] being the command (render: the program's whole
    // argv, as it makes an application of its own); null for the forms the
    // general command line takes (mod dump, check and resave, x).
    int (*run)(int argc, char** argv);
    bool wholeCommandLine = false;
};

std::span<const KavtoolForm> KavtoolForms();
// The sub-commands, each once, in the table's order.
QStringList KavtoolCommands();

// The usage in the user's language: "使い方: kavtool …", one line a form, of
// `command` (every form when null) and of `verb` (every form of the command
// when null).
QString KavtoolUsage(const char* command = nullptr, const char* verb = nullptr);
// The forms with what they do, two columns, for a help.
QString KavtoolFormList(const char* command = nullptr, const char* verb = nullptr);
// A sub-command's help: its usage and its forms with what they do.
QString KavtoolHelp(const char* command, const char* verb = nullptr);

// The form with a run of its own that the command line picks (argv[1] the
// command, argv[2] the verb); null when the general command line takes it.
const KavtoolForm* KavtoolRunner(int argc, char** argv);
