<?xml version="1.0" encoding="UTF-8"?>
<!--
  Compiles an ISO Schematron schema into a validating stylesheet that writes
  one line of text per finding: "<message> [<location>]". (The compiled
  stylesheet is XSLT 2.0, as the engine runs it; the name is that of the
  setting's default.)
-->
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="quorri_schematron_compile.xsl"/>
  <xsl:param name="output-form" select="'text'"/>
</xsl:stylesheet>
