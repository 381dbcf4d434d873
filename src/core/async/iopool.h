#pragma once

class QThreadPool;

// The one pool for blocking network and file work. Sized for blocking I/O so that long
// transfers never starve a listing.
QThreadPool &ioPool();
