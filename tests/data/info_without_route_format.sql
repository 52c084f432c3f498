-- An information table of an older schema: Route_Format came later.
CREATE TABLE 'Tbl_Info'(ID INTEGER PRIMARY KEY ASC, Version INTEGER, Orvex_Version INTEGER, OnlineLock TEXT, XmlInfo TEXT);
INSERT INTO Tbl_Info(Version, Orvex_Version, OnlineLock, XmlInfo) VALUES(20, 1400, 'lock', '<x/>');
