// Qt's own texts (button labels, file dialogs, command-line help) in Japanese,
// like every text of the programs.
#pragma once

// Installs Qt's Japanese translations into the running application. False when
// they are not installed (package qt6-translations-l10n); Qt then stays English.
bool InstallQtJapanese();  // call once per application instance
