-- A view that stands where the cell notes table belongs: that table cannot be made.
CREATE VIEW Tbl_CellNotes AS SELECT 1 AS ID;
