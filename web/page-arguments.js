// The page's command line: the packaged assets are at /assets (the desktop default is the source tree).
Module['arguments'] = Module['arguments'] || ['--assets', '/assets'];
