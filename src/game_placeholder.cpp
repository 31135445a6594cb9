// Keeps the game library non-empty while its subsystems are being written.
namespace lanesplit {
int GameLibraryAnchor() { return 0; }
}  // namespace lanesplit
