#include "ui/help/help_texts.h"

namespace brindle {

// The wording of the end-user licence agreement, shown by the EULA window.
QString HelpTexts::licenceAgreement()
{
    return QStringLiteral(R"(BRINDLE ANTIVIRUS AND ANTISPYWARE 3.3.1
END USER LICENCE AGREEMENT

Please read this agreement carefully. By installing, copying or using Brindle Antivirus and Antispyware ("the Software") you agree to be bound by its terms. If you do not agree, do not install or use the Software, and remove any copy you have made.

1. LICENCE
You may install and use the Software on one workstation that you own or control, for your own protection and that of the people who use that workstation. You may make one copy of the installation files for backup.

2. WHAT THE SOFTWARE DOES
The Software compares the names of files, running programs and registry keys with the names in its definition databases. It also reads the contents of files to compare them with the hash lists of its signatures folder: a file is read only to compute its hash, and only when a listed hash may be that of a file of its size. A harmful file whose name the definitions do not list and whose content no hash list holds will not be found, and a harmless file that carries a listed name will be reported. The Firewall ends connections to the addresses on its blacklists; it does not inspect the traffic of any other connection.

3. YOUR DECISIONS
The Software deletes files, ends programs and cuts network connections only when you ask it to, or when you have switched on a feature that does so. Before you delete a file, check that you do not need it. Keep backup copies of your important files. A file the Software removes is kept in its quarantine, changed so that it cannot run, for 30 days unless you change that setting, and can be restored from there; a file that cannot be kept (the quarantine is full, or the file is a link) is deleted at once and cannot be restored by the Software. Emptying the quarantine, or deleting an item from it, deletes those files for ever.

4. UPDATES AND LIVE HELP
The Software can download new definition databases and the address of the Live Help chat server from the update server that its settings name. Live Help connects you to a chat server run by other people; what you write there is seen by them. Do not send passwords or other private information through the chat.

5. RESTRICTIONS
You may not sell, rent or lend the Software, nor pass it off as your own work. You may not remove the notices of authorship from the Software or its documentation.

6. NO WARRANTY
The Software is provided "as is", without warranty of any kind, express or implied, including but not limited to the warranties of merchantability, fitness for a particular purpose and non-infringement. No program can find every harmful file; the Software does not promise that your workstation is free of viruses, spyware or other harmful software.

7. LIMITATION OF LIABILITY
In no event shall the authors be liable for any claim, damages or other liability, whether in an action of contract, tort or otherwise, arising from, out of or in connection with the Software or its use, including the loss of data, files or income, even if they have been told that such loss may occur.

8. TERMINATION
This licence ends if you break any of its terms. When it ends you must remove every copy of the Software.

9. ENTIRE AGREEMENT
This agreement is the whole agreement between you and the authors about the Software. If a court finds any part of it unenforceable, the remaining parts stay in force.

For documentation about this program, use the link below this agreement.)");
}

} // namespace brindle
