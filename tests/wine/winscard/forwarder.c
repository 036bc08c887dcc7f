/* winscard.dll for the tests under Wine: its exports are forwarders to ondrel_winscard (see
 * winscard.def, made from winscard.exports by tests/wine/CMakeLists.txt), so it has no code. */
typedef int ondrel_no_code;
