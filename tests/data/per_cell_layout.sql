-- A database of the per-cell layout (Route_Format 0): cell 5 has its own statistic table,
-- cell 7 its own dynamic table, cell 9 both.
CREATE TABLE 'Tbl_Info'(ID INTEGER PRIMARY KEY ASC, Version INTEGER, Orvex_Version INTEGER, Route_Format INTEGER, OnlineLock TEXT, XmlInfo TEXT);
INSERT INTO Tbl_Info(Version, Orvex_Version, Route_Format) VALUES(24, 1500, 0);
CREATE TABLE 'Tbl_Cell'(ID INTEGER PRIMARY KEY ASC, Name TEXT);
INSERT INTO Tbl_Cell(ID, Name) VALUES(5, 'five'), (7, 'seven'), (9, 'nine');
CREATE TABLE 'Tbl_Cell_Stat_5'(ID INTEGER PRIMARY KEY ASC, TimeFrom DATETIME);
CREATE TABLE 'Tbl_Cell_Dyn_7'(ID INTEGER PRIMARY KEY ASC, Time DATETIME);
CREATE TABLE 'Tbl_Cell_Stat_9'(ID INTEGER PRIMARY KEY ASC, TimeFrom DATETIME);
CREATE TABLE 'Tbl_Cell_Dyn_9'(ID INTEGER PRIMARY KEY ASC, Time DATETIME);
