const BUILD='@BUILD@';
