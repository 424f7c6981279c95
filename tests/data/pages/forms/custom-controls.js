var libraryState = 'loaded';
