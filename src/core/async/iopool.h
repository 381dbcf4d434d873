#pragma once

class QThreadPool;

// The one pool for blocking network and file work. Sized for blocking I/O so that long
// transfers never starve a listing.
QThreadPool &ioPool();

// The one thread for keyring reads: they run one at a time, so a locked keyring asks for its
// password once rather than once per account, and no I/O worker waits on a prompt.
QThreadPool &keyringThread();
